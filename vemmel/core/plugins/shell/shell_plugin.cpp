/*
 * Serves the shell plug-in's "open" command. run gets the application, reads its configured "open"
 * setting, checks the call's arguments and path, then starts xdg-open with that path. Each failure
 * is answered as error text, and success as null.
 */
#include "shell_plugin.h"

#include "ipc/arguments.h"
#include "shell_open.h"
#include "vemmel/plugins.h"
#include "vemmel/process.h"

namespace vemmel::plugins {

bool open_setting_on(const ShellConfig& config) {
    const auto plugin = config.plugin_settings.find("shell");
    if (plugin == config.plugin_settings.end()) {
        return false;
    }
    const auto open = plugin->second.find("open");
    // Only the exact texts "true" or open_pattern turn opening on; a missing "shell" section,
    // "false" or any other text leaves it off.
    return open != plugin->second.end() && (open->second == "true" || open->second == open_pattern);
}

Result<std::string> read_open_path(std::string_view command, const PageCommandCall& call,
                                   bool open_on) {
    const detail::ArgumentReader arguments(command, call);
    auto path = arguments.string("path");
    if (!path.ok()) {
        return path.error();
    }
    auto with = arguments.optional_string("with");
    if (!with.ok()) {
        return with.error();
    }
    // A "with" program is refused before the setting is looked at, so such a call reports that
    // error even when opening is off.
    if (*with) {
        return arguments.invalid("with", "opening with a named program is not supported");
    }
    if (!open_on) {
        return make_error("the shell plug-in's setting \"open\" is off");
    }
    VEMMEL_TRY(validate_open_path(*path));
    return std::move(*path);
}

std::span<const detail::PluginCommand<ShellPlugin>> ShellPlugin::commands() {
    static constexpr detail::PluginCommand<ShellPlugin> table[] = {
        {"open", detail::answers_itself<&ShellPlugin::run>},
    };
    return table;
}

void ShellPlugin::run(std::string_view command, PageCommandCall& call) {
    const auto app = application();
    if (!app.ok()) {
        call.reply().answer_error(app.error().text);
        return;
    }
    auto path = read_open_path(command, call, open_setting_on((*app)->context().config));
    if (!path.ok()) {
        call.reply().answer_error(path.error().text);
        return;
    }
    auto started = start_process((*app)->handle(), "xdg-open", *path);
    if (started.ok()) {
        call.reply().answer(nullptr);
    } else {
        call.reply().answer_error(started.error().text);
    }
}

std::unique_ptr<Plugin> shell() {
    return std::make_unique<ShellPlugin>();
}

}  // namespace vemmel::plugins
