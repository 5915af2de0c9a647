// The built-in plug-in "path": path text operations and the folders a page
// can name by number.
#include <filesystem>
#include <system_error>

#include "../app_state.h"
#include "../ipc/arguments.h"
#include "../plugins/path_commands.h"
#include "builtin_plugins.h"
#include "command_answer.h"

namespace vemmel::detail {
namespace {

namespace paths = plugins::paths;
using Json = nlohmann::json;

// Reads the required string argument "path" and returns the reader's error unchanged if it is
// missing or not a string. Otherwise the operation's result is wrapped in JSON, so the bool from
// is_absolute becomes a JSON boolean.
template <typename F>
Result<Json> with_path(std::string_view command, const PageCommandCall& call, F operation) {
    auto path = ArgumentReader(command, call).string("path");
    if (!path.ok()) {
        return path.error();
    }
    return Json(operation(*path));
}

// Works like with_path for the required array "paths". A null, a non-array, or an array with any
// non-string item fails before the operation runs. An empty array still reaches the operation as
// an empty vector.
template <typename F>
Result<Json> with_paths(std::string_view command, const PageCommandCall& call, F operation) {
    auto parts = ArgumentReader(command, call).strings("paths");
    if (!parts.ok()) {
        return parts.error();
    }
    return Json(operation(*parts));
}

// Falls back to "/" when the current directory cannot be read, so resolve always has a base
// instead of failing.
std::string working_directory() {
    std::error_code error;
    auto current = std::filesystem::current_path(error);
    return error ? std::string("/") : current.string();
}

class PathPlugin : public Plugin {
  public:
    explicit PathPlugin(AppState& state) : state_(state) {}

    std::string_view name() const override { return "path"; }

    // Returns false only for a command it does not know, leaving that call unanswered here. Every
    // known command is answered with its value or its error text, and returns true.
    bool handle_command(std::string_view command, PageCommandCall& call) override {
        if (command == "normalize") {
            answer_call(call,
                        with_path(command, call, [](auto& p) { return paths::normalize(p); }));
        } else if (command == "dirname") {
            answer_call(call, with_path(command, call, [](auto& p) { return paths::dirname(p); }));
        } else if (command == "extname") {
            answer_call(call, with_path(command, call, [](auto& p) { return paths::extname(p); }));
        } else if (command == "is_absolute") {
            answer_call(call,
                        with_path(command, call, [](auto& p) { return paths::is_absolute(p); }));
        } else if (command == "basename") {
            answer_call(call, basename(call));
        } else if (command == "join") {
            answer_call(call, with_paths(command, call, [](auto& p) { return paths::join(p); }));
        } else if (command == "resolve") {
            // The working directory is read on each resolve, inside the operation, after "paths"
            // has been read successfully.
            answer_call(call, with_paths(command, call, [](auto& p) {
                            return paths::resolve(p, working_directory());
                        }));
        } else if (command == "resolve_directory") {
            answer_call(call, resolve_directory(call));
        } else {
            return false;
        }
        return true;
    }

  private:
    // The "ext" argument is optional: absent or null becomes an empty string for paths::basename.
    // A non-string "ext" fails the whole call.
    static Result<Json> basename(const PageCommandCall& call) {
        const ArgumentReader arguments("basename", call);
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

    // The folder number is read as an unsigned 32-bit value, so negatives and fractions fail in
    // the reader. Numbers above 1000 are refused before the cast to int, which keeps that cast in
    // range; for example, 4000000000 never reaches it.
    Result<Json> resolve_directory(const PageCommandCall& call) const {
        const ArgumentReader arguments("resolve_directory", call);
        auto directory = arguments.u32("directory");
        if (!directory.ok()) {
            return directory.error();
        }
        auto path = arguments.optional_string("path");
        if (!path.ok()) {
            return path.error();
        }
        if (*directory > 1000) {
            return make_error("unknown path: no folder has the number " +
                              std::to_string(*directory));
        }
        // The environment is built from the configured identifier on every call, and an error from
        // paths::resolve_directory is passed back unchanged.
        const auto env = paths::current_environment(state_.context().config.identifier);
        auto folder =
            paths::resolve_directory(static_cast<int>(*directory), path->value_or(""), env);
        if (!folder.ok()) {
            return folder.error();
        }
        return Json(*folder);
    }

    AppState& state_;
};

}  // namespace

std::shared_ptr<Plugin> make_path_plugin(AppState& state) {
    return std::make_shared<PathPlugin>(state);
}

}  // namespace vemmel::detail
