#pragma once

#include <atomic>
#include <string>

#include "vemmel/app_shell.h"
#include "vemmel/menu.h"
#include "vemmel/native_webview.h"
#include "vemmel/tray.h"

namespace velstrand {

// True while the page audio of window "main" is muted; only `toggle_mute`
// touches it.
extern std::atomic<bool> MUTED;

// The tray icon "tray" with its seven-item menu. Answers the error of making
// an item or the menu; an icon that cannot be built leaves no tray.
vemmel::Status create_tray(vemmel::AppShell& app);

// Whether a tray on the desktop shows the icon now: a desktop may have none,
// or get one later.
bool tray_shows_icon(const vemmel::AppShell& app);

void on_tray_menu_event(const vemmel::AppShell& app, vemmel::MenuChoice choice);
void on_tray_icon_event(const vemmel::TrayIcon& icon, vemmel::TrayPointerEvent event);

// Stateless entries the shell holds; they pass a copy of the event on.
void tray_menu_event_shim(const vemmel::AppShell& app, const vemmel::MenuChoice& choice);
void tray_icon_event_shim(const vemmel::TrayIcon& icon, const vemmel::TrayPointerEvent& event);

// The configured address without "client/login.php".
std::string official_site_url(const vemmel::AppShell& app);
// The customer service page on the game host.
std::string service_page_url();

// Reverses MUTED, then sets the page audio to the new state.
void toggle_mute(vemmel::NativeWebView& web_view);
// Shows the usage tips and waits until the dialog is closed.
void show_help(const vemmel::AppShell& app);

}  // namespace velstrand
