// The built-in plug-in "window": queries of a window, its title and the
// maximise toggle of its title bar.

#include "ipc/arguments.h"
#include "ipc/command_table.h"
#include "plugins/shared/builtin_plugins.h"
#include "plugins/shared/json_shapes.h"
#include "plugins/shared/linked_plugin.h"
#include "plugins/shared/target_window.h"

namespace vemmel::plugins {
namespace {

using Json = nlohmann::json;

// Turns a backend answer into JSON. An error is passed on as it is; otherwise `shape` maps the
// value, and the result is wrapped in Json.
template <typename T, typename Shape>
Result<Json> shaped(Result<T> value, Shape shape) {
    if (!value.ok()) {
        return value.error();
    }
    return Json(shape(*value));
}

// For values that Json takes without a shaping function. The identity lambda keeps one path
// through shaped.
template <typename T>
Result<Json> plain(Result<T> value) {
    return shaped(std::move(value), [](const T& v) { return v; });
}

// The monitor of the list that has this geometry; the backend's own
// answer without a name when the list has none.
Json named(const Result<std::vector<NamedMonitor>>& list, const Monitor& monitor) {
    // The first entry whose geometry compares equal wins, so two monitors with equal geometry both
    // report the earlier one's name and primary flag. A failed list is treated like no match, not
    // as an error.
    if (list.ok()) {
        for (const auto& entry : *list) {
            if (entry.monitor == monitor) {
                return monitor_json(entry);
            }
        }
    }
    // With no match, the entry is built with primary false, and its name is then overwritten with
    // JSON null, so the page sees no name rather than an empty one.
    auto json = monitor_json(NamedMonitor{"", monitor, false});
    json["name"] = nullptr;
    return json;
}

// Half-open: the left and top edges are inside, the right and bottom edges outside. A monitor at x
// 0 with width 1920 holds x 1919.5 but not 1920, so a point on a shared edge belongs to the
// monitor to its right or below.
bool contains(const Monitor& monitor, double x, double y) {
    return x >= monitor.position.x && y >= monitor.position.y &&
           x < monitor.position.x + monitor.size.width &&
           y < monitor.position.y + monitor.size.height;
}

// One handler serves every boolean query. The member pointer chosen in the table picks which query
// runs for the targeted window's id.
template <Result<bool> (WindowBackend::*Query)(WindowId)>
Result<Json> flag(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    return plain((backend.*Query)(window.id()));
}

// Shared by the inner and outer position commands, which differ only in the member pointer.
template <Result<Position> (WindowBackend::*Query)(WindowId)>
Result<Json> position(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    return shaped((backend.*Query)(window.id()), position_json);
}

template <Result<Size> (WindowBackend::*Query)(WindowId)>
Result<Json> size(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    return shaped((backend.*Query)(window.id()), size_json);
}

Result<Json> title(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    return plain(backend.title(window.id()));
}

Result<Json> scale_factor(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    return plain(backend.scale_factor(window.id()));
}

Result<Json> theme(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    return shaped(backend.theme(window.id()), theme_json);
}

// When the reader cannot give a string "title", its error is returned and the backend is not
// called.
Result<Json> set_title(Backend& backend, const WebWindow& window, const PageCommandCall& call) {
    auto title = detail::ArgumentReader("set_title", call).string("title");
    if (!title.ok()) {
        return title.error();
    }
    VEMMEL_TRY(backend.set_title(window.id(), *title));
    return Json(nullptr);
}

// The title bar's double click: nothing for a window that may not be
// maximised.
Result<Json> toggle_maximize(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    // Any failing query ends the toggle before the window is changed.
    auto maximizable = backend.is_maximizable(window.id());
    if (!maximizable.ok()) {
        return maximizable.error();
    }
    if (!*maximizable) {
        return Json(nullptr);
    }
    auto maximized = backend.is_maximized(window.id());
    if (!maximized.ok()) {
        return maximized.error();
    }
    // Picks the opposite of the current state: a maximised window is unmaximised, and any other is
    // maximised.
    VEMMEL_TRY(*maximized ? backend.unmaximize(window.id()) : backend.maximize(window.id()));
    return Json(nullptr);
}

// Every monitor, in the backend's order, as a JSON array. An empty list gives [], and the window
// is not used.
Result<Json> available_monitors(Backend& backend, const WebWindow&, const PageCommandCall&) {
    return shaped(backend.monitors(), [](const std::vector<NamedMonitor>& list) {
        auto array = Json::array();
        for (const auto& monitor : list) {
            array.push_back(monitor_json(monitor));
        }
        return array;
    });
}

// The first entry flagged primary. When none is flagged, the answer is JSON null, not an error.
Result<Json> primary_monitor(Backend& backend, const WebWindow&, const PageCommandCall&) {
    return shaped(backend.monitors(), [](const std::vector<NamedMonitor>& list) {
        for (const auto& monitor : list) {
            if (monitor.primary) {
                return monitor_json(monitor);
            }
        }
        return Json(nullptr);
    });
}

// Only a failure of current_monitor fails the call. The list is consulted just for the name, and
// named copes with its failure.
Result<Json> current_monitor(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    auto monitor = backend.current_monitor(window.id());
    if (!monitor.ok()) {
        return monitor.error();
    }
    return named(backend.monitors(), *monitor);
}

// Both coordinates are required numbers and are read before the monitor list is asked for. The
// first monitor whose rectangle holds the point wins, and a point in a gap between monitors
// answers null.
Result<Json> monitor_from_point(Backend& backend, const WebWindow&, const PageCommandCall& call) {
    const detail::ArgumentReader arguments("monitor_from_point", call);
    auto x = arguments.number("x");
    if (!x.ok()) {
        return x.error();
    }
    auto y = arguments.number("y");
    if (!y.ok()) {
        return y.error();
    }
    // Capturing x and y by reference holds because shaped calls the lambda before returning.
    return shaped(backend.monitors(), [&](const std::vector<NamedMonitor>& list) {
        for (const auto& monitor : list) {
            if (contains(monitor.monitor, *x, *y)) {
                return monitor_json(monitor);
            }
        }
        return Json(nullptr);
    });
}

Result<Json> cursor_position(Backend& backend, const WebWindow&, const PageCommandCall&) {
    return shaped(backend.cursor_position(), position_json);
}

class WindowPlugin : public detail::TablePlugin<WindowPlugin, LinkedPlugin> {
  public:
    using TablePlugin::TablePlugin;

    std::string_view name() const override { return "window"; }

    static std::span<const detail::PluginCommand<WindowPlugin>> commands() {
        using B = Backend;
        // Each entry pairs a command name with one of the handlers above; the templated ones are
        // instantiated here with a Backend query.
        static constexpr detail::PluginCommand<WindowPlugin> table[] = {
            {"available_monitors", on_target_window<available_monitors>},
            {"current_monitor", on_target_window<current_monitor>},
            {"cursor_position", on_target_window<cursor_position>},
            {"inner_position", on_target_window<position<&B::inner_position>>},
            {"inner_size", on_target_window<size<&B::inner_size>>},
            {"internal_toggle_maximize", on_target_window<toggle_maximize>},
            {"is_closable", on_target_window<flag<&B::is_closable>>},
            {"is_decorated", on_target_window<flag<&B::is_decorated>>},
            {"is_focused", on_target_window<flag<&B::is_focused>>},
            {"is_fullscreen", on_target_window<flag<&B::is_fullscreen>>},
            {"is_maximizable", on_target_window<flag<&B::is_maximizable>>},
            {"is_maximized", on_target_window<flag<&B::is_maximized>>},
            {"is_minimizable", on_target_window<flag<&B::is_minimizable>>},
            {"is_minimized", on_target_window<flag<&B::is_minimized>>},
            {"is_resizable", on_target_window<flag<&B::is_resizable>>},
            {"is_visible", on_target_window<flag<&B::is_visible>>},
            {"monitor_from_point", on_target_window<monitor_from_point>},
            {"outer_position", on_target_window<position<&B::outer_position>>},
            {"outer_size", on_target_window<size<&B::outer_size>>},
            {"primary_monitor", on_target_window<primary_monitor>},
            {"scale_factor", on_target_window<scale_factor>},
            {"set_title", on_target_window<set_title>},
            {"theme", on_target_window<theme>},
            {"title", on_target_window<title>},
        };
        return table;
    }
};

}  // namespace

// The AppLink is moved into the TablePlugin base through the inherited constructor.
std::shared_ptr<Plugin> make_window_plugin(AppLink app) {
    return std::make_shared<WindowPlugin>(std::move(app));
}

}  // namespace vemmel::plugins
