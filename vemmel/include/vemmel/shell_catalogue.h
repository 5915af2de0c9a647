/*
 * Lists, for each of fourteen manifest keys, the page-callable command names and the names in that
 * manifest's default set, as constexpr string_view arrays tied together by the `manifests` table.
 * A compile-time check walks that table and stops the build unless keys and command lists are in
 * strictly ascending byte order, every default name appears among its manifest's commands, and the
 * command lists total 166 names. `find_manifest` maps a full key such as "core:window" to its
 * record, and `page_plugin_name` turns a key into the name pages send it under. Nothing here
 * allocates or runs at start-up; each record points into static arrays that last for the whole
 * program.
 */
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

// The shell's permission catalogue as compile-time data: each manifest's
// commands and the commands of its default set. The permissions follow from
// the commands (an allow- and a deny- permission each, the default set's
// members being the allow- ones) and are formed when the catalogue's records
// are first read; a program reads the default sets here to grant them.
namespace vemmel::shell_catalogue {

// One manifest's record: views into the static arrays below, so a record is cheap to copy, owns
// nothing, and stays valid for the program's life.
struct ManifestData {
    std::string_view key;
    // Strictly ascending and without repeats, which data_is_well_formed checks; "emit" sorts
    // before "emit_to" because the shorter of two names sharing a prefix comes first.
    std::span<const std::string_view> commands;          // in byte order
    // A subset of `commands` in its own order, not sorted; it may be empty, as it is for
    // "global-shortcut".
    std::span<const std::string_view> default_commands;  // in the default set's order
    // The text given to the default set; all nine core: manifests share core_default_description.
    std::string_view default_description;
};

// Shared by the core: manifests; each plug-in manifest further down has a text of its own.
inline constexpr std::string_view core_default_description = "Default permissions for the plugin.";

// Each *_commands array lists one manifest's commands in byte order, so "default_window_icon"
// comes before "name", and "vemmel_version" before "version" because 'm' sorts below 'r'.
inline constexpr std::string_view app_commands[] = {
    "app_hide", "app_show", "default_window_icon", "name", "vemmel_version", "version"};
// Default sets keep their own order and need not cover every command: here three of the six app
// commands, leaving app_hide, app_show and default_window_icon out.
inline constexpr std::string_view app_default_commands[] = {"version", "name", "vemmel_version"};

inline constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
// The same four names as event_commands in another order; only membership is checked, so this
// order is free.
inline constexpr std::string_view event_default_commands[] = {"listen", "unlisten", "emit",
                                                              "emit_to"};

// Five names; "from_bytes" and "from_path" precede "new" because 'f' sorts below 'n'.
inline constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba",
                                                      "size"};
inline constexpr std::string_view image_default_commands[] = {"new", "from_bytes", "from_path",
                                                              "rgba", "size"};

// Twenty-two names; the set_as_* entries run app, help, window, windows in byte order.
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
// Holds all twenty-two menu commands, so this default set covers the whole manifest.
inline constexpr std::string_view menu_default_commands[] = {"new",
                                                             "append",
                                                             "prepend",
                                                             "insert",
                                                             "remove",
                                                             "remove_at",
                                                             "items",
                                                             "get",
                                                             "popup",
                                                             "create_default",
                                                             "set_as_app_menu",
                                                             "set_as_window_menu",
                                                             "text",
                                                             "set_text",
                                                             "is_enabled",
                                                             "set_enabled",
                                                             "set_accelerator",
                                                             "set_as_windows_menu_for_nsapp",
                                                             "set_as_help_menu_for_nsapp",
                                                             "is_checked",
                                                             "set_checked",
                                                             "set_icon"};

inline constexpr std::string_view path_commands[] = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};
// All eight path commands, in an order of its own.
inline constexpr std::string_view path_default_commands[] = {
    "resolve_directory", "resolve", "normalize", "join",
    "dirname",           "extname", "basename",  "is_absolute"};

// A one-name list always passes strictly_ascending, since its loop starts at index 1 and never
// runs.
inline constexpr std::string_view resources_commands[] = {"close"};
inline constexpr std::string_view resources_default_commands[] = {"close"};

// Eleven names; "set_icon" precedes "set_icon_as_template" because a prefix sorts first.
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
// All eleven tray commands, in the default set's order.
inline constexpr std::string_view tray_default_commands[] = {"new",
                                                             "get_by_id",
                                                             "remove_by_id",
                                                             "set_icon",
                                                             "set_menu",
                                                             "set_tooltip",
                                                             "set_title",
                                                             "set_visible",
                                                             "set_temp_dir_path",
                                                             "set_icon_as_template",
                                                             "set_show_menu_on_left_click"};

// Twelve commands, read row by row: "create_webview" precedes "create_webview_window" as its
// prefix, and "set_webview_zoom" precedes "webview_close" because 's' sorts below 'w'.
inline constexpr std::string_view webview_commands[] = {
    "create_webview",   "create_webview_window", "internal_toggle_devtools", "print",
    "reparent",         "set_webview_focus",     "set_webview_position",     "set_webview_size",
    "set_webview_zoom", "webview_close",         "webview_position",         "webview_size"};
// Three of the twelve webview commands; create, close, reparent, print, focus, position, size and
// zoom setters stay out of the default set.
inline constexpr std::string_view webview_default_commands[] = {"webview_position", "webview_size",
                                                                "internal_toggle_devtools"};

// Sixty-five commands, the longest list; "internal_toggle_maximize" sits between "inner_size" and
// "is_closable" since "inne" sorts below "inte" and 'n' below 's'.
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
// Twenty-three of the sixty-five window commands; no name starting with set_ is among them, nor
// show, hide, close, create or destroy.
inline constexpr std::string_view window_default_commands[] = {"scale_factor",
                                                               "inner_position",
                                                               "outer_position",
                                                               "inner_size",
                                                               "outer_size",
                                                               "is_fullscreen",
                                                               "is_minimized",
                                                               "is_maximized",
                                                               "is_focused",
                                                               "is_decorated",
                                                               "is_resizable",
                                                               "is_maximizable",
                                                               "is_minimizable",
                                                               "is_closable",
                                                               "is_visible",
                                                               "title",
                                                               "current_monitor",
                                                               "primary_monitor",
                                                               "monitor_from_point",
                                                               "available_monitors",
                                                               "cursor_position",
                                                               "theme",
                                                               "internal_toggle_maximize"};

// Keys without the core: prefix are the plug-in manifests; page_plugin_name hands them back
// unchanged.
inline constexpr std::string_view dialog_commands[] = {"ask", "confirm", "message", "open", "save"};
// All five dialog commands, with "save" before "open" in the default set's order.
inline constexpr std::string_view dialog_default_commands[] = {"ask", "confirm", "message", "save",
                                                               "open"};
// Kept character for character, trailing blank lines included, as the text of the dialog default
// set.
inline constexpr std::string_view dialog_description =
    "This permission set configures the types of dialogs\n"
    "available from the dialog plugin.\n"
    "\n"
    "#### Granted Permissions\n"
    "\n"
    "All dialog types are enabled.\n"
    "\n"
    "\n";

// Five commands, none of which the default set grants.
inline constexpr std::string_view global_shortcut_commands[] = {
    "is_registered", "register", "register_all", "unregister", "unregister_all"};
// An empty span rather than an array, because an array with no elements cannot be declared; it
// still fits ManifestData's field and makes the default-set loop in data_is_well_formed run zero
// times.
inline constexpr std::span<const std::string_view> global_shortcut_default_commands{};
// Gives the reason, in its own words, for the empty default set above.
inline constexpr std::string_view global_shortcut_description =
    "No features are enabled by default, as we believe\n"
    "the shortcuts can be inherently dangerous and it is\n"
    "application specific if specific shortcuts should be\n"
    "registered or unregistered.\n";

// Sixteen commands; "get_active" precedes "get_pending" because 'a' sorts below 'p'.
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
// All sixteen notification commands, in the default set's order.
inline constexpr std::string_view notification_default_commands[] = {"is_permission_granted",
                                                                     "request_permission",
                                                                     "notify",
                                                                     "register_action_types",
                                                                     "register_listener",
                                                                     "cancel",
                                                                     "get_pending",
                                                                     "remove_active",
                                                                     "get_active",
                                                                     "check_permissions",
                                                                     "show",
                                                                     "batch",
                                                                     "list_channels",
                                                                     "delete_channel",
                                                                     "create_channel",
                                                                     "permission_state"};
inline constexpr std::string_view notification_description =
    "This permission set configures which\n"
    "notification features are by default exposed.\n"
    "\n"
    "#### Granted Permissions\n"
    "\n"
    "It allows all notification related features.\n"
    "\n";

// A single command that is also the whole default set.
inline constexpr std::string_view positioner_commands[] = {"move_window"};
inline constexpr std::string_view positioner_default_commands[] = {"move_window"};
inline constexpr std::string_view positioner_description = "Allows the move_window command";

// Five commands, of which only one is in the default set.
inline constexpr std::string_view shell_commands[] = {"execute", "kill", "open", "spawn",
                                                      "stdin_write"};
// Only "open" is granted by default; execute, kill, spawn and stdin_write are left out.
inline constexpr std::string_view shell_default_commands[] = {"open"};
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
    {"core:app", app_commands, app_default_commands, core_default_description},
    {"core:event", event_commands, event_default_commands, core_default_description},
    {"core:image", image_commands, image_default_commands, core_default_description},
    {"core:menu", menu_commands, menu_default_commands, core_default_description},
    {"core:path", path_commands, path_default_commands, core_default_description},
    {"core:resources", resources_commands, resources_default_commands, core_default_description},
    {"core:tray", tray_commands, tray_default_commands, core_default_description},
    {"core:webview", webview_commands, webview_default_commands, core_default_description},
    {"core:window", window_commands, window_default_commands, core_default_description},
    {"dialog", dialog_commands, dialog_default_commands, dialog_description},
    {"global-shortcut", global_shortcut_commands, global_shortcut_default_commands,
     global_shortcut_description},
    {"notification", notification_commands, notification_default_commands,
     notification_description},
    {"positioner", positioner_commands, positioner_default_commands, positioner_description},
    {"shell", shell_commands, shell_default_commands, shell_description},
}};

// True when each name is byte-wise less than the next; an empty or one-name span is true because
// the loop body never runs. string_view compares through char_traits<char>, so
// "set_as_window_menu" < "set_as_windows_menu_for_nsapp" holds because '_' is below 's'.
constexpr bool strictly_ascending(std::span<const std::string_view> names) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Written as !(a < b) so that equal neighbours fail as well as reversed ones.
        if (!(names[i - 1] < names[i])) {
            return false;
        }
    }
    return true;
}

// A linear search usable in constant evaluation; it does not need the list sorted, and on lists of
// at most sixty-five names the cost is small.
constexpr bool contains(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Evaluated only inside the static_assert below, so any broken rule stops the build rather than
// showing at run time.
constexpr bool data_is_well_formed() {
    // Running total of command names over all manifests, compared with the fixed count at the end.
    std::size_t commands = 0;
    for (std::size_t i = 0; i < manifests.size(); ++i) {
        // Keys must rise strictly too; this also catches a std::array with fewer initializers than
        // its size, whose trailing record has an empty key that cannot follow "shell".
        if (i > 0 && !(manifests[i - 1].key < manifests[i].key)) {
            return false;
        }
        // Checks each manifest's own command list; default lists are not sorted and are not
        // checked this way.
        if (!strictly_ascending(manifests[i].commands)) {
            return false;
        }
        // Each default name must be one of the manifest's commands; the order and size of the
        // default set are not compared.
        for (const auto command : manifests[i].default_commands) {
            if (!contains(manifests[i].commands, command)) {
                return false;
            }
        }
        // Adds this manifest's list size: 6 for core:app, 65 for core:window, and so on.
        commands += manifests[i].commands.size();
    }
    // 166 is the sum of the fourteen list sizes, 134 from the core: manifests and 32 from the
    // plug-ins; adding or dropping a command anywhere fails the build until this number changes
    // with it.
    return commands == 166;
}
// Fails compilation with this message when any rule checked above is broken.
static_assert(data_is_well_formed(),
              "manifest keys and commands are sorted, complete, and hold their default sets");

// The manifest under `key`, or none.
constexpr const ManifestData* find_manifest(std::string_view key) {
    // Linear scan over the fourteen records, matching the whole key exactly; "core:window" is
    // found, "window" is not.
    for (const auto& manifest : manifests) {
        if (manifest.key == key) {
            // The pointer refers into the inline constexpr array, so it stays valid for the whole
            // program.
            return &manifest;
        }
    }
    // A key that matches no record gives nullptr, which callers must check before reading.
    return nullptr;
}

// The manifest key a page's plug-in name stands for, "window" -> "core:window".
inline constexpr std::string_view core_prefix = "core:";

// The plug-in name under which pages send a manifest's commands:
// "core:window" -> "window", "dialog" -> "dialog".
constexpr std::string_view page_plugin_name(std::string_view key) {
    // Strips the prefix only when it leads the key, so "dialog" comes back unchanged; the result
    // views the same characters as `key` and lives only as long as that text.
    return key.starts_with(core_prefix) ? key.substr(core_prefix.size()) : key;
}

}  // namespace vemmel::shell_catalogue
