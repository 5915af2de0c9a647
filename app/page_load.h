#pragma once

#include <cstdint>
#include <string_view>

#include "vemmel/app_shell.h"
#include "vemmel/events.h"
#include "vemmel/hot_keys.h"

namespace velstrand {

// True once the one-time steps of the first game-page load (title and hot
// keys) have been tried. Touched on the event-loop thread only.
extern bool SET_UP_DONE;

// Evaluated in every page that is not the game page.
inline constexpr std::string_view context_menu_script =
    "\n  window.addEventListener(\"contextmenu\", (e) => e.preventDefault(), false);\n";

// The game page: maximised and resizable; once per run it titles the window
// with the server name and registers the hot keys. Every other page loses
// its context menu.
void on_page_load(const vemmel::WebView& web_view, const vemmel::PageLoadInfo& info);

// F11 and Esc switch full screen while the window is maximisable; Alt+A hides
// or shows window "main", and with it the dialogs that have no parent.
// Releases are ignored.
void on_hot_key(const vemmel::AppShell& app, const vemmel::HotKey& key, std::uint32_t id,
                vemmel::HotKeyState state);

// The hot-key plug-in's stateless entry.
void hot_key_shim(const vemmel::AppShell& app, const vemmel::HotKeyEvent& event);

}  // namespace velstrand
