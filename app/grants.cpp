#include "grants.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "build_settings.h"

namespace velstrand {
namespace {

// The granted commands of one plug-in and how many Local/Remote pairs each
// gets; `exceptions` overrides the count for single commands.
struct PluginGrants {
    std::string_view plugin;
    std::span<const std::string_view> commands;
    int pairs;
};

struct PairsException {
    std::string_view full_name;
    int pairs;
};

constexpr std::string_view app_commands[] = {"name", "vemmel_version", "version"};
constexpr std::string_view dialog_commands[] = {"ask", "confirm", "message", "open", "save"};
constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view global_shortcut_commands[] = {"is_registered", "register", "unregister"};
constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view menu_commands[] = {"append",
                                              "create_default",
                                              "get",
                                              "insert",
                                              "is_checked",
                                              "is_enabled",
                                              "items",
                                              "new",
                                              "popup",
                                              "prepend",
                                              "remove",
                                              "remove_at",
                                              "set_accelerator",
                                              "set_as_app_menu",
                                              "set_as_help_menu_for_nsapp",
                                              "set_as_window_menu",
                                              "set_as_windows_menu_for_nsapp",
                                              "set_checked",
                                              "set_enabled",
                                              "set_icon",
                                              "set_text",
                                              "text"};
constexpr std::string_view notification_commands[] = {"batch",
                                                      "cancel",
                                                      "check_permissions",
                                                      "create_channel",
                                                      "delete_channel",
                                                      "get_active",
                                                      "get_pending",
                                                      "is_permission_granted",
                                                      "list_channels",
                                                      "notify",
                                                      "permission_state",
                                                      "register_action_types",
                                                      "register_listener",
                                                      "remove_active",
                                                      "request_permission",
                                                      "show"};
constexpr std::string_view path_commands[] = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::string_view positioner_commands[] = {"move_window"};
constexpr std::string_view resources_commands[] = {"close"};
constexpr std::string_view shell_commands[] = {"open"};
constexpr std::string_view tray_commands[] = {"get_by_id",
                                              "new",
                                              "remove_by_id",
                                              "set_icon",
                                              "set_icon_as_template",
                                              "set_menu",
                                              "set_show_menu_on_left_click",
                                              "set_temp_dir_path",
                                              "set_title",
                                              "set_tooltip",
                                              "set_visible"};
constexpr std::string_view webview_commands[] = {"internal_toggle_devtools", "webview_position",
                                                 "webview_size"};
constexpr std::string_view window_commands[] = {"available_monitors",
                                                "current_monitor",
                                                "cursor_position",
                                                "inner_position",
                                                "inner_size",
                                                "internal_toggle_maximize",
                                                "is_closable",
                                                "is_decorated",
                                                "is_focused",
                                                "is_fullscreen",
                                                "is_maximizable",
                                                "is_maximized",
                                                "is_minimizable",
                                                "is_minimized",
                                                "is_resizable",
                                                "is_visible",
                                                "monitor_from_point",
                                                "outer_position",
                                                "outer_size",
                                                "primary_monitor",
                                                "scale_factor",
                                                "set_title",
                                                "theme",
                                                "title"};

constexpr std::array<PluginGrants, 14> granted{{
    {"app", app_commands, 2},
    {"dialog", dialog_commands, 1},
    {"event", event_commands, 2},
    {"global-shortcut", global_shortcut_commands, 1},
    {"image", image_commands, 2},
    {"menu", menu_commands, 2},
    {"notification", notification_commands, 1},
    {"path", path_commands, 2},
    {"positioner", positioner_commands, 1},
    {"resources", resources_commands, 2},
    {"shell", shell_commands, 2},
    {"tray", tray_commands, 2},
    {"webview", webview_commands, 1},
    {"window", window_commands, 2},
}};

constexpr PairsException exceptions[] = {
    {"plugin:window|set_title", 1},
    {"plugin:window|theme", 3},
};

constexpr std::string_view main_window = "main";

}  // namespace

std::string remote_origin_pattern(std::string_view game_host) {
    return "https://" + std::string(game_host) + "/*";
}

vemmel::Result<vemmel::GrantTable> make_grant_table_for(std::string_view game_host) {
    // Every grant has the same patterns; each is compiled once and shared.
    VEMMEL_TRY_ASSIGN(auto window, vemmel::GlobPattern::compile(main_window));
    VEMMEL_TRY_ASSIGN(auto remote, vemmel::UrlPattern::compile(remote_origin_pattern(game_host)));
    const vemmel::CommandGrant local_grant{vemmel::GrantOrigin::local(), {window}, {}, {}};
    const vemmel::CommandGrant remote_grant{vemmel::GrantOrigin::remote(remote), {window}, {}, {}};

    std::vector<std::pair<std::string, int>> names;
    for (const auto& plugin : granted) {
        for (const auto command : plugin.commands) {
            auto full_name = "plugin:" + std::string(plugin.plugin) + "|" + std::string(command);
            int pairs = plugin.pairs;
            for (const auto& exception : exceptions) {
                if (exception.full_name == full_name) {
                    pairs = exception.pairs;
                }
            }
            names.emplace_back(std::move(full_name), pairs);
        }
    }
    std::sort(names.begin(), names.end());

    vemmel::GrantTable table;
    for (auto& [name, pairs] : names) {
        std::vector<vemmel::CommandGrant> grants;
        grants.reserve(static_cast<std::size_t>(pairs) * 2);
        for (int pair = 0; pair < pairs; ++pair) {
            grants.push_back(local_grant);
            grants.push_back(remote_grant);
        }
        table.allowed.emplace_hint(table.allowed.end(), std::move(name), std::move(grants));
    }
    return table;
}

vemmel::Result<vemmel::GrantTable> make_grant_table() {
    return make_grant_table_for(build_settings::game_host);
}

}  // namespace velstrand
