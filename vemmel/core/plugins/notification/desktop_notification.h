#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemmel::plugins {

// The arguments of org.freedesktop.Notifications.Notify.
struct DesktopNotification {
    std::string app_name;
    std::uint32_t replaces_id = 0;
    std::string app_icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::int32_t expire_timeout = -1;  // the server's default

    bool operator==(const DesktopNotification&) const = default;
};

// Escapes what a server that reads body markup would interpret, so that text
// from a page stays plain text.
std::string escape_body_markup(std::string_view text);

// The page's title and body are plain text; the body is escaped only for a
// server that announced "body-markup" (the summary is never markup).
DesktopNotification make_desktop_notification(std::string_view app_name, std::string_view title,
                                              std::string_view body, std::string_view icon,
                                              bool server_reads_body_markup);

}  // namespace vemmel::plugins
