// The built-in plug-in "window": queries of a window, its title and the
// maximise toggle of its title bar.
#include <functional>
#include <map>

#include "../app_state.h"
#include "../ipc/arguments.h"
#include "builtin_plugins.h"
#include "command_answer.h"
#include "json_shapes.h"
#include "target_window.h"

namespace vemmel::detail {
namespace {

using Json = nlohmann::json;

// Passes a failed result's error through unchanged and otherwise converts the value with shape,
// for example a Result<Position> through position_json. The shape's return value must be
// convertible to JSON.
template <typename T, typename Shape>
Result<Json> shaped(Result<T> value, Shape shape) {
    if (!value.ok()) {
        return value.error();
    }
    return Json(shape(*value));
}

// For value types JSON converts directly; the identity lambda lets shaped do the conversion and
// the error passing.
template <typename T>
Result<Json> plain(Result<T> value) {
    return shaped(std::move(value), [](const T& v) { return v; });
}

// The monitor of the list that has this geometry; the backend's own
// answer without a name when the list has none.
Json named(const Result<std::vector<NamedMonitor>>& list, const Monitor& monitor) {
    // Matches the entry whose whole Monitor compares equal, not its name. When the list failed or
    // no entry matches, the monitor is shaped with an empty name and not primary, then "name" is
    // set to null.
    if (list.ok()) {
        for (const auto& entry : *list) {
            if (entry.monitor == monitor) {
                return monitor_json(entry);
            }
        }
    }
    auto json = monitor_json(NamedMonitor{"", monitor, false});
    json["name"] = nullptr;
    return json;
}

// The bounds are half-open: left and top edges belong to the monitor, right and bottom edges do
// not. For a monitor at x 0 with width 1920, x 1920 falls outside, so a point on a shared edge
// matches only the monitor to its right or below.
bool contains(const Monitor& monitor, double x, double y) {
    return x >= monitor.position.x && y >= monitor.position.y &&
           x < monitor.position.x + monitor.size.width &&
           y < monitor.position.y + monitor.size.height;
}

class WindowPlugin : public Plugin {
  public:
    explicit WindowPlugin(AppState& state) : state_(state) {}

    std::string_view name() const override { return "window"; }

    bool handle_command(std::string_view command, PageCommandCall& call) override {
        // The map is built once, on the first call, from commands(), and this static local is
        // shared by every WindowPlugin.
        static const std::map<std::string_view, Command> table = commands();
        const auto found = table.find(command);
        if (found == table.end()) {
            return false;
        }
        // The target window is resolved only after the command is known, so an unknown command
        // returns false without reading "label". A failed lookup is still answered and counts as
        // handled, even for commands that ignore the window.
        auto window = target_window(state_, command, call);
        if (!window.ok()) {
            answer_call(call, window.error());
            return true;
        }
        answer_call(call, found->second(state_.backend(), *window, call));
        return true;
    }

  private:
    using Command = std::function<Result<Json>(Backend&, const WebWindow&, const PageCommandCall&)>;

    static std::map<std::string_view, Command> commands() {
        std::map<std::string_view, Command> table;
        // Registers a boolean query under its name. The stored lambda captures the member pointer
        // by value because it outlives this helper. The table is captured by reference and used
        // only while commands() runs.
        const auto flag = [&](std::string_view name, Result<bool> (Backend::*query)(WindowId)) {
            table[name] = [query](Backend& backend, const WebWindow& window,
                                  const PageCommandCall&) {
                return plain((backend.*query)(window.id()));
            };
        };
        flag("is_closable", &Backend::is_closable);
        flag("is_decorated", &Backend::is_decorated);
        flag("is_focused", &Backend::is_focused);
        flag("is_fullscreen", &Backend::is_fullscreen);
        flag("is_maximizable", &Backend::is_maximizable);
        flag("is_maximized", &Backend::is_maximized);
        flag("is_minimizable", &Backend::is_minimizable);
        flag("is_minimized", &Backend::is_minimized);
        flag("is_resizable", &Backend::is_resizable);
        flag("is_visible", &Backend::is_visible);

        // Follows the same pattern as flag, but the answer goes through position_json; size below
        // does the same with size_json.
        const auto position = [&](std::string_view name,
                                  Result<Position> (Backend::*query)(WindowId)) {
            table[name] = [query](Backend& backend, const WebWindow& window,
                                  const PageCommandCall&) {
                return shaped((backend.*query)(window.id()), position_json);
            };
        };
        position("inner_position", &Backend::inner_position);
        position("outer_position", &Backend::outer_position);
        const auto size = [&](std::string_view name, Result<Size> (Backend::*query)(WindowId)) {
            table[name] = [query](Backend& backend, const WebWindow& window,
                                  const PageCommandCall&) {
                return shaped((backend.*query)(window.id()), size_json);
            };
        };
        size("inner_size", &Backend::inner_size);
        size("outer_size", &Backend::outer_size);

        table["title"] = [](Backend& backend, const WebWindow& window, const PageCommandCall&) {
            return plain(backend.title(window.id()));
        };
        table["scale_factor"] = [](Backend& backend, const WebWindow& window,
                                   const PageCommandCall&) {
            return plain(backend.scale_factor(window.id()));
        };
        table["theme"] = [](Backend& backend, const WebWindow& window, const PageCommandCall&) {
            return shaped(backend.theme(window.id()), theme_json);
        };
        // The "title" argument is required and must be a string. The backend is called only after
        // it has been read, and success answers null.
        table["set_title"] = [](Backend& backend, const WebWindow& window,
                                const PageCommandCall& call) -> Result<Json> {
            auto title = ArgumentReader("set_title", call).string("title");
            if (!title.ok()) {
                return title.error();
            }
            VEMMEL_TRY(backend.set_title(window.id(), *title));
            return Json(nullptr);
        };
        table["internal_toggle_maximize"] = [](Backend& backend, const WebWindow& window,
                                               const PageCommandCall&) -> Result<Json> {
            // The title bar's double click: nothing for a window that may
            // not be maximised.
            auto maximizable = backend.is_maximizable(window.id());
            if (!maximizable.ok()) {
                return maximizable.error();
            }
            if (!*maximizable) {
                return Json(nullptr);
            }
            // Reads the current state and flips it: a maximised window is unmaximised, any other
            // is maximised. A failure of either query stops before any change is made.
            auto maximized = backend.is_maximized(window.id());
            if (!maximized.ok()) {
                return maximized.error();
            }
            VEMMEL_TRY(*maximized ? backend.unmaximize(window.id())
                                  : backend.maximize(window.id()));
            return Json(nullptr);
        };

        // Each monitor is shaped by monitor_json in backend order. A failed monitors() becomes the
        // call's error, and an empty list becomes an empty array.
        table["available_monitors"] = [](Backend& backend, const WebWindow&,
                                         const PageCommandCall&) {
            return shaped(backend.monitors(), [](const std::vector<NamedMonitor>& list) {
                auto array = Json::array();
                for (const auto& monitor : list) {
                    array.push_back(monitor_json(monitor));
                }
                return array;
            });
        };
        // The first entry flagged primary wins; with none flagged, the answer is null rather than
        // an error.
        table["primary_monitor"] = [](Backend& backend, const WebWindow&, const PageCommandCall&) {
            return shaped(backend.monitors(), [](const std::vector<NamedMonitor>& list) {
                for (const auto& monitor : list) {
                    if (monitor.primary) {
                        return monitor_json(monitor);
                    }
                }
                return Json(nullptr);
            });
        };
        table["current_monitor"] = [](Backend& backend, const WebWindow& window,
                                      const PageCommandCall&) -> Result<Json> {
            auto monitor = backend.current_monitor(window.id());
            if (!monitor.ok()) {
                return monitor.error();
            }
            // The name comes from a second query, monitors(). Its failure is not an error here,
            // because named falls back to a nameless answer.
            return named(backend.monitors(), *monitor);
        };
        // Takes required numbers "x" and "y" (integers pass too) and answers the first monitor in
        // list order whose area holds the point, or null. The [&] capture of x and y is used only
        // inside shaped, before this lambda returns.
        table["monitor_from_point"] = [](Backend& backend, const WebWindow&,
                                         const PageCommandCall& call) -> Result<Json> {
            const ArgumentReader arguments("monitor_from_point", call);
            auto x = arguments.number("x");
            if (!x.ok()) {
                return x.error();
            }
            auto y = arguments.number("y");
            if (!y.ok()) {
                return y.error();
            }
            return shaped(backend.monitors(), [&](const std::vector<NamedMonitor>& list) {
                for (const auto& monitor : list) {
                    if (contains(monitor.monitor, *x, *y)) {
                        return monitor_json(monitor);
                    }
                }
                return Json(nullptr);
            });
        };
        // The window is ignored because the backend query takes no id, but target_window has
        // already run in handle_command and can fail first.
        table["cursor_position"] = [](Backend& backend, const WebWindow&, const PageCommandCall&) {
            return shaped(backend.cursor_position(), position_json);
        };
        return table;
    }

    AppState& state_;
};

}  // namespace

std::shared_ptr<Plugin> make_window_plugin(AppState& state) {
    return std::make_shared<WindowPlugin>(state);
}

}  // namespace vemmel::detail
