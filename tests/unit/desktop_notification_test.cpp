/*
 * Checks how page-supplied text is packed for a desktop notification server. Only the body is
 * escaped, with <, > and & turned into entities, and only when the last argument says the server
 * reads markup. The summary and app name always pass through unchanged.
 */
#include "plugins/notification/desktop_notification.h"

#include <gtest/gtest.h>

namespace vemmel::plugins {
namespace {

TEST(DesktopNotification, KeepsPageTextPlainForAServerThatReadsMarkup) {
    const auto notification = make_desktop_notification("Velstrand", "<b>title</b> & co",
                                                        "<a href='x'>1 < 2 && 3 > 2</a>", "", true);
    EXPECT_EQ(notification.summary, "<b>title</b> & co");
    EXPECT_EQ(notification.body, "&lt;a href='x'&gt;1 &lt; 2 &amp;&amp; 3 &gt; 2&lt;/a&gt;");
    EXPECT_EQ(notification.app_name, "Velstrand");
    // With nothing else given, the builder leaves the expiry at -1.
    EXPECT_EQ(notification.expire_timeout, -1);
}

TEST(DesktopNotification, PassesTheBodyUnchangedToAServerWithoutMarkup) {
    const auto notification =
        make_desktop_notification("Velstrand", "t", "a < b & 世界", "", false);
    EXPECT_EQ(notification.body, "a < b & 世界");
}

}  // namespace
}  // namespace vemmel::plugins
