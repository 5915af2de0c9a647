// The built-in plug-in "webview": where the web view sits in its window and
// the web engine's inspector.
#include "ipc/command_table.h"
#include "plugins/shared/builtin_plugins.h"
#include "plugins/shared/json_shapes.h"
#include "plugins/shared/linked_plugin.h"
#include "plugins/shared/target_window.h"

namespace vemmel::plugins {
namespace {

using Json = nlohmann::json;

// Asks the backend for the web view's position within the targeted window and shapes it with
// position_json. A backend error is passed back unchanged, and the call's arguments are not read.
Result<Json> webview_position(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    auto position = backend.webview_position(window.id());
    if (!position.ok()) {
        return position.error();
    }
    return position_json(*position);
}

// Same path as webview_position, shaped by size_json instead.
Result<Json> webview_size(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    auto size = backend.webview_size(window.id());
    if (!size.ok()) {
        return size.error();
    }
    return size_json(*size);
}

// VEMMEL_TRY returns early with the backend's error. Success answers JSON null because the toggle
// reports no state.
Result<Json> toggle_devtools(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    VEMMEL_TRY(backend.toggle_devtools(window.id()));
    return Json(nullptr);
}

class WebviewPlugin : public detail::TablePlugin<WebviewPlugin, LinkedPlugin> {
  public:
    using TablePlugin::TablePlugin;

    std::string_view name() const override { return "webview"; }

    static std::span<const detail::PluginCommand<WebviewPlugin>> commands() {
        // The names the page may call. Each handler has the signature (Backend&, const WebWindow&,
        // const PageCommandCall&) and is wrapped by on_target_window.
        static constexpr detail::PluginCommand<WebviewPlugin> table[] = {
            {"internal_toggle_devtools", on_target_window<toggle_devtools>},
            {"webview_position", on_target_window<webview_position>},
            {"webview_size", on_target_window<webview_size>},
        };
        return table;
    }
};

}  // namespace

// The AppLink is moved into the TablePlugin base through the inherited constructor.
std::shared_ptr<Plugin> make_webview_plugin(AppLink app) {
    return std::make_shared<WebviewPlugin>(std::move(app));
}

}  // namespace vemmel::plugins
