// The built-in plug-in "path": path text operations and the folders a page
// can name by number.
#include <filesystem>
#include <system_error>

#include "ipc/arguments.h"
#include "ipc/command_table.h"
#include "path_commands.h"
#include "plugins/shared/builtin_plugins.h"
#include "plugins/shared/linked_plugin.h"

namespace vemmel::plugins {
namespace {

using detail::ArgumentReader;
using Json = nlohmann::json;

// Reads the string argument "path" of `command`, passes it to `operation` and wraps the result as
// JSON: a string for most commands, a boolean for is_absolute. A missing or mistyped argument
// returns the reader's error unchanged, and `operation` is not called.
template <typename F>
Result<Json> with_path(std::string_view command, const PageCommandCall& call, F operation) {
    auto path = ArgumentReader(command, call).string("path");
    if (!path.ok()) {
        return path.error();
    }
    return Json(operation(*path));
}

// Like with_path, but reads "paths" as a list of strings, for the commands that combine several
// parts.
template <typename F>
Result<Json> with_paths(std::string_view command, const PageCommandCall& call, F operation) {
    auto parts = ArgumentReader(command, call).strings("paths");
    if (!parts.ok()) {
        return parts.error();
    }
    return Json(operation(*parts));
}

// The base that resolve starts from. If the process's current folder cannot be read, "/" is used
// instead, so resolve still gets an absolute base rather than failing.
std::string working_directory() {
    std::error_code error;
    auto current = std::filesystem::current_path(error);
    return error ? std::string("/") : current.string();
}

// Declared early so the handlers below can take it by reference before the command table that
// names them is written.
class PathPlugin;

Result<Json> normalize(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    return with_path(command, call, [](auto& p) { return paths::normalize(p); });
}

Result<Json> dirname(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    return with_path(command, call, [](auto& p) { return paths::dirname(p); });
}

Result<Json> extname(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    return with_path(command, call, [](auto& p) { return paths::extname(p); });
}

Result<Json> is_absolute(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    return with_path(command, call, [](auto& p) { return paths::is_absolute(p); });
}

Result<Json> join(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    return with_paths(command, call, [](auto& p) { return paths::join(p); });
}

Result<Json> resolve(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    return with_paths(command, call,
                      [](auto& p) { return paths::resolve(p, working_directory()); });
}

// "ext" is optional, and when it is absent an empty extension is passed, the same as the
// declaration's default. The path is read first, so a call lacking both reports the missing
// "path".
Result<Json> basename(PathPlugin&, std::string_view command, const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto path = arguments.string("path");
    if (!path.ok()) {
        return path.error();
    }
    auto extension = arguments.optional_string("ext");
    if (!extension.ok()) {
        return extension.error();
    }
    return Json(paths::basename(*path, extension->value_or("")));
}

// Declared before the class so the table can name it. It is defined after the class because it
// calls plugin.application(), which needs the complete type.
Result<Json> resolve_directory(PathPlugin& plugin, std::string_view command,
                               const PageCommandCall& call);

class PathPlugin : public detail::TablePlugin<PathPlugin, LinkedPlugin> {
  public:
    using TablePlugin::TablePlugin;

    std::string_view name() const override { return "path"; }

    static std::span<const detail::PluginCommand<PathPlugin>> commands() {
        using detail::answered;
        // Static, so the returned span still points at live storage after the function returns.
        static constexpr detail::PluginCommand<PathPlugin> table[] = {
            {"basename", answered<basename>}, {"dirname", answered<dirname>},
            {"extname", answered<extname>},   {"is_absolute", answered<is_absolute>},
            {"join", answered<join>},         {"normalize", answered<normalize>},
            {"resolve", answered<resolve>},   {"resolve_directory", answered<resolve_directory>},
        };
        return table;
    }
};

Result<Json> resolve_directory(PathPlugin& plugin, std::string_view command,
                               const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto directory = arguments.u32("directory");
    if (!directory.ok()) {
        return directory.error();
    }
    auto path = arguments.optional_string("path");
    if (!path.ok()) {
        return path.error();
    }
    // Numbers above 1000 are turned away here, before the application is looked up. This also
    // keeps the later cast to int in range; numbers up to 1000 that name no folder are left to
    // paths::resolve_directory.
    if (*directory > 1000) {
        return make_error("unknown path: no folder has the number " + std::to_string(*directory));
    }
    const auto app = plugin.application();
    if (!app.ok()) {
        return app.error();
    }
    // The environment is read anew on each call, using the application's configured identifier.
    const auto env = paths::current_environment((*app)->context().config.identifier);
    auto folder = paths::resolve_directory(static_cast<int>(*directory), path->value_or(""), env);
    if (!folder.ok()) {
        return folder.error();
    }
    return Json(*folder);
}

}  // namespace

std::shared_ptr<Plugin> make_path_plugin(AppLink app) {
    return std::make_shared<PathPlugin>(std::move(app));
}

}  // namespace vemmel::plugins
