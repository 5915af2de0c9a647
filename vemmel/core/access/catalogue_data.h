/*
 * Holds the shell's permission catalogue as constexpr tables: a sorted command list and a
 * default-member list per plug-in, tied together by key in the manifests array. Each ManifestData
 * only views arrays declared here, so everything sits in static storage and needs no construction
 * at start-up. strictly_ascending and data_is_well_formed run at compile time through the
 * static_assert. A key or command out of order, a duplicate, or a changed command total therefore
 * stops the build instead of surfacing when the catalogue is built.
 */
#pragma once

#include <array>
#include <span>
#include <string_view>

// The shell's permission catalogue as compile-time data: each manifest's
// commands and its default set. The permissions themselves follow from the
// commands (an allow- and a deny- permission each) and are formed when the
// catalogue is built.
namespace vemmel::detail::catalogue {

// One plug-in's entry. The spans point into the arrays below, which keeps the struct a literal
// type so the manifests array can be constexpr.
struct ManifestData {
    // Keys must rise strictly from one entry to the next, which data_is_well_formed checks.
    // "core:window" sorts before "dialog" because 'c' precedes 'd'.
    std::string_view key;
    // Strictly ascending also rules out duplicates. "remove" comes before "remove_at" because a
    // prefix sorts first, and "set_max_size" comes before "set_maximizable" because '_' (0x5F) is
    // below 'i' (0x69).
    std::span<const std::string_view> commands;         // in byte order
    // Holds hyphenated allow- identifiers, not command names, e.g. "allow-emit-to" for emit_to.
    // The static_assert below checks neither their order nor whether they name commands of this
    // manifest, so they must be kept in step by hand.
    std::span<const std::string_view> default_members;  // in stored order
    // Free text kept as stored, newlines and Markdown headings included.
    std::string_view default_description;
};

// Shared by the nine core: manifests; the other five manifests each have their own description.
inline constexpr std::string_view core_default_description = "Default permissions for the plugin.";

// Six commands in byte order: "vemmel_version" precedes "version" because 'm' comes before 'r'
// after the shared "ve".
inline constexpr std::string_view app_commands[] = {
    "app_hide", "app_show", "default_window_icon", "name", "vemmel_version", "version"};
// Three of the six commands are default members; app_hide, app_show and default_window_icon have
// none.
inline constexpr std::string_view app_defaults[] = {"allow-version", "allow-name",
                                                    "allow-vemmel-version"};

// "emit" precedes "emit_to" because a prefix sorts before any longer name that starts with it.
inline constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
// Every event command is a default member, in an order unrelated to the sorted list; this order is
// not checked.
inline constexpr std::string_view event_defaults[] = {"allow-listen", "allow-unlisten",
                                                      "allow-emit", "allow-emit-to"};

// "from_bytes" precedes "from_path" because 'b' comes before 'p', and "new" falls after both and
// before "rgba".
inline constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba",
                                                      "size"};
// All five image commands are default members.
inline constexpr std::string_view image_defaults[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"};

// Twenty-two commands, all counted in the total of 166 checked below. "set_accelerator" precedes
// "set_as_app_menu" because 'c' comes before 's' after the shared "set_a".
inline constexpr std::string_view menu_commands[] = {"append",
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
// Holds the allow- identifier of each of the twenty-two menu commands, in its own unchecked order.
inline constexpr std::string_view menu_defaults[] = {"allow-new",
                                                     "allow-append",
                                                     "allow-prepend",
                                                     "allow-insert",
                                                     "allow-remove",
                                                     "allow-remove-at",
                                                     "allow-items",
                                                     "allow-get",
                                                     "allow-popup",
                                                     "allow-create-default",
                                                     "allow-set-as-app-menu",
                                                     "allow-set-as-window-menu",
                                                     "allow-text",
                                                     "allow-set-text",
                                                     "allow-is-enabled",
                                                     "allow-set-enabled",
                                                     "allow-set-accelerator",
                                                     "allow-set-as-windows-menu-for-nsapp",
                                                     "allow-set-as-help-menu-for-nsapp",
                                                     "allow-is-checked",
                                                     "allow-set-checked",
                                                     "allow-set-icon"};

// Eight commands read row by row. "is_absolute" precedes "join" on the first byte, and "resolve"
// precedes "resolve_directory" as its prefix.
inline constexpr std::string_view path_commands[] = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};
// All eight path commands appear, in an order unrelated to the sorted list above.
inline constexpr std::string_view path_defaults[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};

// A one-element list passes strictly_ascending, whose loop starts at index 1 and so runs zero
// times.
inline constexpr std::string_view resources_commands[] = {"close"};
// The only command is also the only default member.
inline constexpr std::string_view resources_defaults[] = {"allow-close"};

// Eleven commands. "set_icon" precedes "set_icon_as_template" as its prefix, and "set_menu"
// precedes "set_show_menu_on_left_click" because 'm' comes before 's'.
inline constexpr std::string_view tray_commands[] = {"get_by_id",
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
// Holds the allow- identifier of each of the eleven tray commands.
inline constexpr std::string_view tray_defaults[] = {"allow-new",
                                                     "allow-get-by-id",
                                                     "allow-remove-by-id",
                                                     "allow-set-icon",
                                                     "allow-set-menu",
                                                     "allow-set-tooltip",
                                                     "allow-set-title",
                                                     "allow-set-visible",
                                                     "allow-set-temp-dir-path",
                                                     "allow-set-icon-as-template",
                                                     "allow-set-show-menu-on-left-click"};

// Twelve commands, read row by row. "create_webview_window" follows its prefix "create_webview",
// and "webview_close" precedes "webview_position".
inline constexpr std::string_view webview_commands[] = {
    "create_webview",   "create_webview_window", "internal_toggle_devtools", "print",
    "reparent",         "set_webview_focus",     "set_webview_position",     "set_webview_size",
    "set_webview_zoom", "webview_close",         "webview_position",         "webview_size"};
// Only three of the twelve webview commands are default members. The other nine, such as
// create_webview and webview_close, have no member in the default set.
inline constexpr std::string_view webview_defaults[] = {
    "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"};

// Sixty-five commands, the longest list. The other thirteen lists hold 101 commands, and adding
// these gives the 166 that data_is_well_formed expects. "set_icon" precedes
// "set_ignore_cursor_events" because 'c' comes before 'g'.
inline constexpr std::string_view window_commands[] = {"available_monitors",
                                                       "center",
                                                       "close",
                                                       "create",
                                                       "current_monitor",
                                                       "cursor_position",
                                                       "destroy",
                                                       "hide",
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
                                                       "maximize",
                                                       "minimize",
                                                       "monitor_from_point",
                                                       "outer_position",
                                                       "outer_size",
                                                       "primary_monitor",
                                                       "request_user_attention",
                                                       "scale_factor",
                                                       "set_always_on_bottom",
                                                       "set_always_on_top",
                                                       "set_closable",
                                                       "set_content_protected",
                                                       "set_cursor_grab",
                                                       "set_cursor_icon",
                                                       "set_cursor_position",
                                                       "set_cursor_visible",
                                                       "set_decorations",
                                                       "set_effects",
                                                       "set_focus",
                                                       "set_fullscreen",
                                                       "set_icon",
                                                       "set_ignore_cursor_events",
                                                       "set_max_size",
                                                       "set_maximizable",
                                                       "set_min_size",
                                                       "set_minimizable",
                                                       "set_position",
                                                       "set_progress_bar",
                                                       "set_resizable",
                                                       "set_shadow",
                                                       "set_size",
                                                       "set_size_constraints",
                                                       "set_skip_taskbar",
                                                       "set_title",
                                                       "set_title_bar_style",
                                                       "set_visible_on_all_workspaces",
                                                       "show",
                                                       "start_dragging",
                                                       "start_resize_dragging",
                                                       "theme",
                                                       "title",
                                                       "toggle_maximize",
                                                       "unmaximize",
                                                       "unminimize"};
// Twenty-three default members. None of the set_ commands, nor close, create or destroy, is among
// them.
inline constexpr std::string_view window_defaults[] = {"allow-scale-factor",
                                                       "allow-inner-position",
                                                       "allow-outer-position",
                                                       "allow-inner-size",
                                                       "allow-outer-size",
                                                       "allow-is-fullscreen",
                                                       "allow-is-minimized",
                                                       "allow-is-maximized",
                                                       "allow-is-focused",
                                                       "allow-is-decorated",
                                                       "allow-is-resizable",
                                                       "allow-is-maximizable",
                                                       "allow-is-minimizable",
                                                       "allow-is-closable",
                                                       "allow-is-visible",
                                                       "allow-title",
                                                       "allow-current-monitor",
                                                       "allow-primary-monitor",
                                                       "allow-monitor-from-point",
                                                       "allow-available-monitors",
                                                       "allow-cursor-position",
                                                       "allow-theme",
                                                       "allow-internal-toggle-maximize"};

// Five commands already ordered by their first byte: a, c, m, o, s.
inline constexpr std::string_view dialog_commands[] = {"ask", "confirm", "message", "open", "save"};
// All five dialog commands are default members.
inline constexpr std::string_view dialog_defaults[] = {"allow-ask", "allow-confirm",
                                                       "allow-message", "allow-save", "allow-open"};
// Kept byte for byte, including the Markdown heading and the three newlines at its end.
inline constexpr std::string_view dialog_description =
    "This permission set configures the types of dialogs\n"
    "available from the dialog plugin.\n"
    "\n"
    "#### Granted Permissions\n"
    "\n"
    "All dialog types are enabled.\n"
    "\n"
    "\n";

// Five commands. "register" precedes "register_all" and "unregister" precedes "unregister_all",
// each as a prefix.
inline constexpr std::string_view global_shortcut_commands[] = {
    "is_registered", "register", "register_all", "unregister", "unregister_all"};
// An empty span stands in for the list because C++ allows no array of zero length. It converts to
// the same field type as the arrays used by the other entries, so this manifest's default set has
// no members.
inline constexpr std::span<const std::string_view> global_shortcut_defaults{};
// With no default members, this text is all the default set holds.
inline constexpr std::string_view global_shortcut_description =
    "No features are enabled by default, as we believe\n"
    "the shortcuts can be inherently dangerous and it is\n"
    "application specific if specific shortcuts should be\n"
    "registered or unregistered.\n";

// Sixteen commands. "check_permissions" precedes "create_channel" because 'h' comes before 'r',
// and "register_action_types" precedes "register_listener".
inline constexpr std::string_view notification_commands[] = {"batch",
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
// All sixteen notification commands are default members, in their own order.
inline constexpr std::string_view notification_defaults[] = {"allow-is-permission-granted",
                                                             "allow-request-permission",
                                                             "allow-notify",
                                                             "allow-register-action-types",
                                                             "allow-register-listener",
                                                             "allow-cancel",
                                                             "allow-get-pending",
                                                             "allow-remove-active",
                                                             "allow-get-active",
                                                             "allow-check-permissions",
                                                             "allow-show",
                                                             "allow-batch",
                                                             "allow-list-channels",
                                                             "allow-delete-channel",
                                                             "allow-create-channel",
                                                             "allow-permission-state"};
inline constexpr std::string_view notification_description =
    "This permission set configures which\n"
    "notification features are by default exposed.\n"
    "\n"
    "#### Granted Permissions\n"
    "\n"
    "It allows all notification related features.\n"
    "\n";

// A single command, which trivially passes the ordering check.
inline constexpr std::string_view positioner_commands[] = {"move_window"};
// The only default member, hyphenated from move_window.
inline constexpr std::string_view positioner_defaults[] = {"allow-move-window"};
// The text spells the command with its underscore, as the command list does.
inline constexpr std::string_view positioner_description = "Allows the move_window command";

// Five commands in byte order; only "open" has a default member.
inline constexpr std::string_view shell_commands[] = {"execute", "kill", "open", "spawn",
                                                      "stdin_write"};
// The one default member, so execute, kill, spawn and stdin_write are outside the default set.
inline constexpr std::string_view shell_defaults[] = {"allow-open"};
// The backquoted names and the Markdown heading are part of the stored description.
inline constexpr std::string_view shell_description =
    "This permission set configures which\n"
    "shell functionality is exposed by default.\n"
    "\n"
    "#### Granted Permissions\n"
    "\n"
    "It allows to use the `open` functionality without any specific\n"
    "scope pre-configured. It will allow opening `http(s)://`,\n"
    "`tel:` and `mailto:` links.\n";

// In key order, which is also the order of insertion.
inline constexpr std::array<ManifestData, 14> manifests{{
    {"core:app", app_commands, app_defaults, core_default_description},
    {"core:event", event_commands, event_defaults, core_default_description},
    {"core:image", image_commands, image_defaults, core_default_description},
    {"core:menu", menu_commands, menu_defaults, core_default_description},
    {"core:path", path_commands, path_defaults, core_default_description},
    {"core:resources", resources_commands, resources_defaults, core_default_description},
    {"core:tray", tray_commands, tray_defaults, core_default_description},
    {"core:webview", webview_commands, webview_defaults, core_default_description},
    {"core:window", window_commands, window_defaults, core_default_description},
    {"dialog", dialog_commands, dialog_defaults, dialog_description},
    {"global-shortcut", global_shortcut_commands, global_shortcut_defaults,
     global_shortcut_description},
    {"notification", notification_commands, notification_defaults, notification_description},
    {"positioner", positioner_commands, positioner_defaults, positioner_description},
    {"shell", shell_commands, shell_defaults, shell_description},
}};

// Comparing neighbours is enough: if every adjacent pair rises, the whole list rises. Equal
// neighbours fail, so a duplicate is rejected. Spans of length 0 or 1 skip the loop and pass.
constexpr bool strictly_ascending(std::span<const std::string_view> names) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (!(names[i - 1] < names[i])) {
            return false;
        }
    }
    return true;
}

// Walks the fourteen manifests once. It compares each key with the one before, checks each command
// list with strictly_ascending, and sums the list lengths. The default members are never looked
// at.
constexpr bool data_is_well_formed() {
    std::size_t commands = 0;
    for (std::size_t i = 0; i < manifests.size(); ++i) {
        // The i > 0 guard keeps the first entry from reading before the start of the array.
        if (i > 0 && !(manifests[i - 1].key < manifests[i].key)) {
            return false;
        }
        if (!strictly_ascending(manifests[i].commands)) {
            return false;
        }
        commands += manifests[i].commands.size();
    }
    // The fixed total ties the data to a known command count. Adding or removing a command
    // anywhere fails the build until this number is changed to match.
    return commands == 166;
}
// Both helpers are constexpr and read only constexpr data, so this check runs during compilation
// and a false result stops it with the message shown.
static_assert(data_is_well_formed(), "manifest keys and commands are sorted and complete");

// The manifest key a page's plug-in name stands for, "window" -> "core:window".
inline constexpr std::string_view core_prefix = "core:";

}  // namespace vemmel::detail::catalogue
