/*
 * Reacts to page loads in window "main" and to the game's hot keys. on_page_load recognises the
 * game page by a marker in the address query. Other pages only get a script that blocks the
 * context menu. The game page is maximised and made resizable on every load. Only on the first
 * load is it titled after its server and given the hot-key plug-in, which SET_UP_DONE records. The
 * plug-in sends presses through hot_key_shim to on_hot_key, which handles full screen and the boss
 * key.
 */
#include "page_load.h"

#include <chrono>
#include <memory>
#include <string>

#include "vemmel/dialogs.h"
#include "vemmel/error_line.h"
#include "vemmel/fatal.h"
#include "vemmel/global_shortcut.h"
#include "vemmel/query.h"
#include "vemmel/text.h"

namespace velstrand {

// Set after the first game-page load even when titling or hot-key registration failed, so neither
// is tried again.
bool SET_UP_DONE = false;

namespace {

constexpr std::string_view game_page_marker = "is_client=1";
constexpr std::string_view server_name_pair = "domain";
constexpr std::string_view title_prefix = "双线";
constexpr std::string_view title_after_server = "服 - ";
constexpr std::string_view title_tips =
    " - Corvane游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. 2.Alt + A 为老板键. "
    "3.按Ctrl+R键刷新游戏.";

// Uses only the first "domain" pair and removes every "s" from its value, so "domain=s12" puts
// "12" between the prefix and the separator. The current title and the tips follow. Without such a
// pair the title stays unchanged.
void set_server_title(const vemmel::WebWindow& window, std::string_view query) {
    for (const auto& pair : vemmel::form_urlencoded_pairs(query)) {
        if (pair.name != server_name_pair) {
            continue;
        }
        const auto server = vemmel::replace_all(pair.value, "s", "");
        const auto old_title = vemmel::expect_ok(window.title());
        std::string title(title_prefix);
        title += server;
        title += title_after_server;
        title += old_title;
        title += title_tips;
        vemmel::expect_ok(window.set_title(title));
        return;
    }
}

// Escape and F11 are ordinary shortcuts, and Alt+A also works while a dialog is open. If any step
// fails, its error is returned instead of a plug-in.
vemmel::Result<std::unique_ptr<vemmel::Plugin>> hot_key_plugin() {
    VEMMEL_TRY_ASSIGN(auto builder,
                      vemmel::GlobalShortcutBuilder().with_shortcuts({"escape", "f11"}));
    // The boss key also hides a close confirmation that waits for its answer;
    // held behind it, a press would undo the answer.
    VEMMEL_TRY_ASSIGN(builder, std::move(builder).with_shortcuts_during_dialogs({"alt+a"}));
    return std::move(builder).with_handler(hot_key_shim).build();
}

// Failures are only written to the error line, and the game runs on without hot keys.
void register_hot_keys(const vemmel::AppShell& app) {
    auto plugin = hot_key_plugin();
    if (!plugin.ok()) {
        vemmel::write_error_line(plugin.error().text);
        return;
    }
    if (auto status = app.register_plugin(std::move(plugin).value()); !status.ok()) {
        vemmel::write_error_line(status.error().text);
    }
}

// The help dialogs and the close confirmation have no parent window, so they
// stay when the window hides; the boss key takes them along and brings back
// those it took.
void boss_key(const vemmel::AppShell& app) {
    const auto window = vemmel::expect_present(app.get_window("main"), "window main");
    const auto dialogs = vemmel::expect_present(vemmel::dialog_service(app), "dialog service");
    // A visibility that cannot be read counts as hidden, so the press shows the window.
    if (window.is_visible().to_optional().value_or(false)) {
        vemmel::expect_ok(window.hide());
        vemmel::expect_ok(dialogs.hide_shown());
        return;
    }
    vemmel::expect_ok(window.show());
    vemmel::expect_ok(window.set_focus());
    vemmel::expect_ok(dialogs.show_hidden());
}

}  // namespace

void on_page_load(const vemmel::WebView& web_view, const vemmel::PageLoadInfo& info) {
    const vemmel::WebWindow& window = web_view.window();
    const auto query = vemmel::address_query(info.url).value_or("");

    // A page without "is_client=1" in its query, including one with no query, is not the game
    // page.
    if (query.find(game_page_marker) == std::string_view::npos) {
        vemmel::expect_ok(web_view.eval(context_menu_script));
        return;
    }

    // Blocks this handler's thread for one second before the window is resized.
    window.app().sleep_current_thread(std::chrono::seconds(1));
    vemmel::expect_ok(window.set_maximizable(true));
    vemmel::expect_ok(window.maximize());
    vemmel::expect_ok(window.set_resizable(true));

    // The resizing above repeats on every game-page load; only the title and the hot keys are once
    // per run.
    if (SET_UP_DONE) {
        return;
    }
    set_server_title(window, query);
    register_hot_keys(window.app());
    SET_UP_DONE = true;
}

void on_hot_key(const vemmel::AppShell& app, const vemmel::HotKey& key, std::uint32_t id,
                vemmel::HotKeyState state) {
    (void)id;
    if (state == vemmel::HotKeyState::Released) {
        return;
    }
    const auto window = vemmel::expect_present(app.get_window("main"), "window main");
    // A state that cannot be read counts as false. F11 and Escape therefore do nothing until the
    // game page has made the window maximisable, and an unreadable full-screen state makes F11
    // enter full screen.
    const bool maximizable = window.is_maximizable().to_optional().value_or(false);
    const bool target_fullscreen = !window.is_fullscreen().to_optional().value_or(false);

    if (key.code == "F11" && maximizable) {
        vemmel::expect_ok(window.set_fullscreen(target_fullscreen));
    } else if (key.code == "Escape" && maximizable) {
        vemmel::expect_ok(window.set_fullscreen(false));
    } else if (key.code == "KeyA" && key.modifiers == vemmel::Modifiers{vemmel::Modifier::Alt}) {
        boss_key(app);
    }
}

void hot_key_shim(const vemmel::AppShell& app, const vemmel::HotKeyEvent& event) {
    on_hot_key(app, event.key, event.id, event.state);
}

}  // namespace velstrand
