#pragma once

#include <webkit2/webkit2.h>

// The backend needs WebKitGTK 2.40 or newer: pages call native code through
// script messages with replies (the "script-message-with-reply-received"
// signal, webkit_user_content_manager_register_script_message_handler_with_reply,
// webkit_script_message_reply_*) and scripts run through
// webkit_web_view_evaluate_javascript, all new in 2.40. Newer calls are
// bridged below.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the GTK backend needs WebKitGTK 2.40 or newer"
#endif

namespace vemmel::gtk {

// Draws the 2D canvas on the processor. Before 2.46 (Cairo) the engine drew
// it there anyway.
inline void draw_2d_canvas_on_processor(WebKitSettings* settings) {
#if WEBKIT_CHECK_VERSION(2, 46, 0)
    webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
#else
    (void)settings;
#endif
}

}  // namespace vemmel::gtk
