#pragma once

#include <string_view>

#include "gtk_backend.h"

namespace vemmel::gtk {

// vemmel/js/channel.js, embedded at build time.
extern const std::string_view channel_relay_script;

// The script world of the relay, apart from the page's own scripts.
inline constexpr const char* channel_world_name = "vemmel-channel";

// The script that runs `script` in the relay's world of the top document only
// while that document is the one with this token.
std::string in_document(std::string_view document, std::string_view script);

// Gives the window's web view its page-command channel: the relay script in
// the shell's isolated script world of every frame, and the message handler
// that only that world can reach. Messages go to the backend's events with
// the web view's address and the sending frame's own address and origin.
void install_page_channel(NativeWindow& native);
// Cuts the web view off from the backend, which is going away before it:
// later messages are answered as to a shell that is not running.
void remove_page_channel(NativeWindow& native);

}  // namespace vemmel::gtk
