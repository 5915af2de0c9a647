// The built-in plug-in "app": the product's name and version and the
// shell's own version.
#include "../app_state.h"
#include "builtin_plugins.h"
#include "command_answer.h"

namespace vemmel::detail {
namespace {

class AppPlugin : public Plugin {
  public:
    explicit AppPlugin(AppState& state) : state_(state) {}

    std::string_view name() const override { return "app"; }

    bool handle_command(std::string_view command, PageCommandCall& call) override {
        const auto& product = state_.context().product;
        if (command == "name") {
            call.reply().answer(product.name);
        } else if (command == "version") {
            call.reply().answer(product.version.to_string());
        } else if (command == "vemmel_version") {
            call.reply().answer(std::string(shell_version));
        } else {
            return false;
        }
        return true;
    }

  private:
    AppState& state_;
};

}  // namespace

std::shared_ptr<Plugin> make_app_plugin(AppState& state) {
    return std::make_shared<AppPlugin>(state);
}

}  // namespace vemmel::detail
