/*
 * Builds the tray icon with its menu and handles the events from both. create_tray makes seven
 * items, arranges them into one menu by display_order, and builds the icon from the default window
 * icon and the product description. Menu choices reach on_tray_menu_event and pointer events reach
 * on_tray_icon_event, each through a shim. Choices act on window "main" (full screen, reload,
 * mute, help, quit) or open an address in an outside program. MUTED is the only state kept between
 * calls.
 */
#include "tray.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "config.h"
#include "vemmel/dialogs.h"
#include "vemmel/error_line.h"
#include "vemmel/fatal.h"
#include "vemmel/image.h"
#include "vemmel/process.h"
#include "vemmel/text.h"

namespace velstrand {

std::atomic<bool> MUTED{false};

namespace {

// The program that opens an address in the user's default browser.
constexpr std::string_view address_opener = "xdg-open";

// Names the icon when it is built and finds it again in tray_shows_icon, so the two stay in step.
constexpr std::string_view tray_icon_id = "tray";

constexpr std::string_view reload_script = "window.location.reload();";

constexpr std::string_view help_text =
    "1.F11键进入全屏/Esc键取消全屏. \n2.Alt + A 为老板键. \n3.按Ctrl+R键刷新游戏.";
constexpr std::string_view help_title = "使用帮助";

struct ItemDefinition {
    std::string_view id;
    std::string_view text;
    bool check;
};

// In creation order.
constexpr std::array<ItemDefinition, 7> item_definitions{{
    {"full_screen", "全屏模式", false},
    {"mute", "静音模式", true},
    {"refresh", "刷新", false},
    {"official_website", "游戏官网", false},
    {"contact_us", "客服中心", false},
    {"help", "使用帮助", false},
    {"quit", "退出", false},
}};

// Positions in creation order, listed in display order.
constexpr std::array<std::size_t, 7> display_order{3, 4, 0, 1, 2, 5, 6};

// Either kind carries the definition's id, which is what on_tray_menu_event compares choices
// against.
vemmel::Result<vemmel::MenuItem> make_item(const vemmel::AppShell& app,
                                           const ItemDefinition& definition) {
    if (definition.check) {
        return vemmel::MenuItem::check_with_id(app, std::string(definition.id),
                                               std::string(definition.text), true, false,
                                               std::nullopt);
    }
    return vemmel::MenuItem::with_id(app, std::string(definition.id), std::string(definition.text),
                                     true, std::nullopt);
}

// On failure the choice only writes to the error line and opens nothing.
void open_address(const vemmel::AppShell& app, const std::string& address) {
    // The child is not waited for; the shell reaps it. Without an opener
    // (xdg-utils missing) the player loses the link, not the running game.
    auto started = vemmel::start_process(app, address_opener, address);
    if (!started.ok()) {
        vemmel::write_error_line("cannot open " + address + ": " + started.error().text);
    }
}

}  // namespace

// Items are made in definition order and then taken by position. display_order {3, 4, 0, ...} puts
// official_website and contact_us first and full_screen third. A failing item or menu returns its
// error before any icon exists.
vemmel::Status create_tray(vemmel::AppShell& app) {
    std::vector<vemmel::MenuItem> created;
    for (const auto& definition : item_definitions) {
        VEMMEL_TRY_ASSIGN(auto item, make_item(app, definition));
        created.push_back(std::move(item));
    }

    std::vector<vemmel::MenuItem> shown;
    shown.reserve(display_order.size());
    for (const auto position : display_order) {
        // display_order names each of the seven positions once, so every item appears exactly
        // once.
        shown.push_back(created[position]);
    }
    VEMMEL_TRY_ASSIGN(auto menu, vemmel::Menu::with_items(app, shown));

    const auto icon = vemmel::expect_present(app.default_window_icon(), "default window icon");
    vemmel::TrayIconBuilder builder{std::string(tray_icon_id)};
    // A left click does not open the menu; it goes to on_tray_icon_event instead.
    builder.tooltip(app.product().description)
        .icon(vemmel::Image::copy_of(icon))
        .menu(menu)
        .show_menu_on_left_click(false)
        .on_menu_event(tray_menu_event_shim)
        .on_tray_icon_event(tray_icon_event_shim);
    // Without a notification area the program runs on without a tray.
    (void)std::move(builder).build(app);
    return vemmel::success();
}

bool tray_shows_icon(const vemmel::AppShell& app) {
    const auto icon = vemmel::tray_icon_by_id(app, tray_icon_id);
    // A missing icon, or a state that cannot be read, counts as not shown.
    return icon && icon->is_shown().to_optional().value_or(false);
}

void tray_menu_event_shim(const vemmel::AppShell& app, const vemmel::MenuChoice& choice) {
    on_tray_menu_event(app, choice);
}

void tray_icon_event_shim(const vemmel::TrayIcon& icon, const vemmel::TrayPointerEvent& event) {
    on_tray_icon_event(icon, event);
}

void on_tray_menu_event(const vemmel::AppShell& app, vemmel::MenuChoice choice) {
    const std::string_view id = choice.id;
    if (id == "full_screen") {
        const auto window = vemmel::expect_present(app.get_window("main"), "window main");
        const auto maximizable = window.is_maximizable();
        // Works only once the game page has made the window maximisable; on the login page, or
        // after a failed read, the choice does nothing. Full screen is left with Escape or F11.
        if (maximizable.ok() && *maximizable) {
            vemmel::expect_ok(window.set_fullscreen(true));
        }
    } else if (id == "refresh") {
        const auto window = vemmel::expect_present(app.get_window("main"), "window main");
        vemmel::expect_ok(window.eval(reload_script));
    } else if (id == "official_website") {
        open_address(app, official_site_url(app));
    } else if (id == "mute") {
        const auto window = vemmel::expect_present(app.get_window("main"), "window main");
        (void)window.with_webview(toggle_mute);
    } else if (id == "help") {
        // Off the loop: the help dialog blocks until it is closed.
        if (auto spawned = app.spawn([app = vemmel::AppShell(app)] { show_help(app); });
            !spawned.ok()) {
            // If no task can be started, the help is skipped and only the error is written.
            vemmel::write_error_line("cannot show the help: " + spawned.error().text);
        }
    } else if (id == "contact_us") {
        open_address(app, service_page_url());
    } else if (id == "quit") {
        app.exit(0);
    }
}

// Acts only on the release of a left click. It shows and focuses window "main", which is the way
// back after the close dialog has hidden it or the boss key.
void on_tray_icon_event(const vemmel::TrayIcon& icon, vemmel::TrayPointerEvent event) {
    if (event.kind != vemmel::TrayPointerEvent::Kind::Click ||
        event.button != vemmel::MouseButton::Left ||
        event.button_state != vemmel::MouseButtonState::Up) {
        return;
    }
    const auto window = icon.app().get_window("main");
    if (!window) {
        return;
    }
    (void)window->show();
    (void)window->set_focus();
}

std::string official_site_url(const vemmel::AppShell& app) {
    const auto& windows = app.config().windows;
    const auto* first = vemmel::expect_present(
        windows.empty() ? std::nullopt : std::optional(&windows.front()), "window definition");
    return vemmel::replace_all(first->url.to_string(), "client/login.php", "");
}

std::string service_page_url() {
    return game_address("/service/");
}

// Flips MUTED atomically. On each failed swap, compare_exchange_weak reloads found with the
// current value and tries again, so two toggles at once give two flips. The new state is !found:
// starting from false, the first call mutes.
void toggle_mute(vemmel::NativeWebView& web_view) {
    bool found = MUTED.load();
    while (!MUTED.compare_exchange_weak(found, !found)) {
    }
    const bool muted = !found;
    auto* audio = vemmel::expect_ok(web_view.page_audio());
    // The engine's state is never read back: MUTED alone decides the next
    // value.
    (void)audio->set_muted(muted);
}

// Called from a spawned task, since blocking_show waits until the dialog is closed; the dialog's
// answer is not used.
void show_help(const vemmel::AppShell& app) {
    auto dialogs = vemmel::expect_present(vemmel::dialog_service(app), "message dialog service");
    auto dialog = dialogs.message(std::string(help_text));
    dialog.kind(vemmel::MessageKind::Info).title(std::string(help_title));
    (void)dialog.blocking_show();
}

}  // namespace velstrand
