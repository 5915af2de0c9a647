#pragma once

#include <webkit2/webkit2.h>

// Differences between the WebKitGTK versions the backend builds against.
namespace vemmel::gtk::compat {

// Page-audio muting arrived in WebKitGTK 2.30.
#if WEBKIT_CHECK_VERSION(2, 30, 0)
inline constexpr bool has_page_mute = true;
inline void set_page_muted(WebKitWebView* web_view, bool muted) {
    webkit_web_view_set_is_muted(web_view, muted);
}
#else
inline constexpr bool has_page_mute = false;
inline void set_page_muted(WebKitWebView*, bool) {}
#endif

}  // namespace vemmel::gtk::compat
