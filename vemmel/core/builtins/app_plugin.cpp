// The built-in plug-in "app": the product's name and version and the
// shell's own version.
#include "../app_state.h"
#include "../ipc/command_table.h"
#include "builtin_plugins.h"

namespace vemmel::detail {
namespace {

// Answers its three commands from the static table returned by commands(); each entry gets the
// plug-in, a command string it ignores, and the call it replies to.
class AppPlugin : public TablePlugin<AppPlugin> {
  public:
    explicit AppPlugin(AppState& state) : state_(state) {}

    std::string_view name() const override { return "app"; }
    static std::span<const PluginCommand<AppPlugin>> commands();

  private:
    const ProductInfo& product() const { return state_.context().product; }

    AppState& state_;
};

std::span<const PluginCommand<AppPlugin>> AppPlugin::commands() {
    // The table is static constexpr, so it is built once and the span returned below still refers
    // to live storage after this function returns.
    static constexpr PluginCommand<AppPlugin> table[] = {
        {"name", [](AppPlugin& plugin, std::string_view,
                    PageCommandCall& call) { call.reply().answer(plugin.product().name); }},
        {"vemmel_version",
         [](AppPlugin&, std::string_view, PageCommandCall& call) {
             call.reply().answer(std::string(shell_version));
         }},
        {"version",
         [](AppPlugin& plugin, std::string_view, PageCommandCall& call) {
             // The version is answered as the text from to_string(), not as a structured JSON
             // value.
             call.reply().answer(plugin.product().version.to_string());
         }},
    };
    return table;
}

}  // namespace

std::shared_ptr<Plugin> make_app_plugin(AppState& state) {
    return std::make_shared<AppPlugin>(state);
}

}  // namespace vemmel::detail
