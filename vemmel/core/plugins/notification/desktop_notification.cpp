/*
 * Turns a page's title, body and icon into the arguments of a desktop notification. The body is
 * escaped only when the server reads body markup. The other fields keep their defaults from
 * `DesktopNotification`.
 */
#include "desktop_notification.h"

namespace vemmel::plugins {

// Escapes one character at a time, so no output is escaped twice: "a<b&c" becomes "a&lt;b&amp;c".
// Quotes and all other characters pass through unchanged.
std::string escape_body_markup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

DesktopNotification make_desktop_notification(std::string_view app_name, std::string_view title,
                                              std::string_view body, std::string_view icon,
                                              bool server_reads_body_markup) {
    DesktopNotification notification;
    notification.app_name = std::string(app_name);
    notification.app_icon = std::string(icon);
    notification.summary = std::string(title);
    // The summary is copied as given, while the body is escaped or copied depending on the flag.
    notification.body = server_reads_body_markup ? escape_body_markup(body) : std::string(body);
    return notification;
}

}  // namespace vemmel::plugins
