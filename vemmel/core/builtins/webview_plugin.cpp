// The built-in plug-in "webview": where the web view sits in its window and
// the web engine's inspector.
#include "../app_state.h"
#include "../ipc/command_table.h"
#include "builtin_plugins.h"
#include "json_shapes.h"
#include "target_window.h"

namespace vemmel::detail {
namespace {

using Json = nlohmann::json;

// Each of these handlers matches WindowCommand, so on_target_window can take it as a template
// argument. The window arrives already resolved from the optional "label", and the call itself
// goes unused.
Result<Json> webview_position(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    VEMMEL_TRY_ASSIGN(auto position, backend.webview_position(window.id()));
    return position_json(position);
}

Result<Json> webview_size(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    VEMMEL_TRY_ASSIGN(auto size, backend.webview_size(window.id()));
    return size_json(size);
}

// Answers JSON null when the toggle succeeds, so the page receives no value.
Result<Json> toggle_devtools(Backend& backend, const WebWindow& window, const PageCommandCall&) {
    VEMMEL_TRY(backend.toggle_devtools(window.id()));
    return Json(nullptr);
}

class WebviewPlugin : public TablePlugin<WebviewPlugin> {
  public:
    explicit WebviewPlugin(AppState& state) : state_(state) {}

    std::string_view name() const override { return "webview"; }
    AppState& state() { return state_; }

    static std::span<const PluginCommand<WebviewPlugin>> commands() {
        // The table is static constexpr so the returned span stays valid. Only
        // "internal_toggle_devtools" differs from the name of its handler.
        static constexpr PluginCommand<WebviewPlugin> table[] = {
            {"internal_toggle_devtools", on_target_window<toggle_devtools>},
            {"webview_position", on_target_window<webview_position>},
            {"webview_size", on_target_window<webview_size>},
        };
        return table;
    }

  private:
    AppState& state_;
};

}  // namespace

std::shared_ptr<Plugin> make_webview_plugin(AppState& state) {
    return std::make_shared<WebviewPlugin>(state);
}

}  // namespace vemmel::detail
