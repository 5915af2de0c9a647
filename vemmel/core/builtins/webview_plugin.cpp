// The built-in plug-in "webview": where the web view sits in its window and
// the web engine's inspector.
#include "../app_state.h"
#include "builtin_plugins.h"
#include "command_answer.h"
#include "json_shapes.h"
#include "target_window.h"

namespace vemmel::detail {
namespace {

using Json = nlohmann::json;

class WebviewPlugin : public Plugin {
  public:
    explicit WebviewPlugin(AppState& state) : state_(state) {}

    std::string_view name() const override { return "webview"; }

    bool handle_command(std::string_view command, PageCommandCall& call) override {
        if (command != "webview_position" && command != "webview_size" &&
            command != "internal_toggle_devtools") {
            return false;
        }
        auto window = target_window(state_, command, call);
        if (!window.ok()) {
            answer_call(call, window.error());
            return true;
        }
        answer_call(call, run(command, window->id()));
        return true;
    }

  private:
    Result<Json> run(std::string_view command, WindowId window) {
        auto& backend = state_.backend();
        if (command == "webview_position") {
            auto position = backend.webview_position(window);
            if (!position.ok()) {
                return position.error();
            }
            return position_json(*position);
        }
        if (command == "webview_size") {
            auto size = backend.webview_size(window);
            if (!size.ok()) {
                return size.error();
            }
            return size_json(*size);
        }
        VEMMEL_TRY(backend.toggle_devtools(window));
        return Json(nullptr);
    }

    AppState& state_;
};

}  // namespace

std::shared_ptr<Plugin> make_webview_plugin(AppState& state) {
    return std::make_shared<WebviewPlugin>(state);
}

}  // namespace vemmel::detail
