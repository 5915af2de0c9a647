// The built-in plug-in "app": the product's name and version and the
// shell's own version.
#include "ipc/command_table.h"
#include "plugins/shared/builtin_plugins.h"
#include "plugins/shared/linked_plugin.h"

namespace vemmel::plugins {
namespace {

// Commands are looked up by name in the static table from `commands()`; `name` and `version` need
// the linked application, while `vemmel_version` does not.
class AppPlugin : public detail::TablePlugin<AppPlugin, LinkedPlugin> {
  public:
    using TablePlugin::TablePlugin;

    std::string_view name() const override { return "app"; }
    static std::span<const detail::PluginCommand<AppPlugin>> commands();

  private:
    // Answers the product's field, or the link's error.
    template <class Field>
    void answer_product(PageCommandCall& call, Field field) const {
        // When the link cannot give the application, its error text becomes the answer instead of
        // a value.
        const auto app = application();
        if (!app.ok()) {
            call.reply().answer_error(app.error().text);
            return;
        }
        // `field` picks one value from the product info, for example the name string or the
        // version rendered by `to_string()`.
        call.reply().answer(field((*app)->context().product));
    }
};

std::span<const detail::PluginCommand<AppPlugin>> AppPlugin::commands() {
    // The table is built once and lives for the whole program, so the returned span stays valid.
    static constexpr detail::PluginCommand<AppPlugin> table[] = {
        {"name",
         [](AppPlugin& plugin, std::string_view, PageCommandCall& call) {
             plugin.answer_product(call, [](const ProductInfo& product) { return product.name; });
         }},
        {"vemmel_version",
         [](AppPlugin&, std::string_view, PageCommandCall& call) {
             // Answered from the shell itself, so it succeeds even when the application link
             // fails.
             call.reply().answer(std::string(shell_version));
         }},
        {"version",
         [](AppPlugin& plugin, std::string_view, PageCommandCall& call) {
             plugin.answer_product(
                 call, [](const ProductInfo& product) { return product.version.to_string(); });
         }},
    };
    return table;
}

}  // namespace

// The link is moved into the plug-in.
std::shared_ptr<Plugin> make_app_plugin(AppLink app) {
    return std::make_shared<AppPlugin>(std::move(app));
}

}  // namespace vemmel::plugins
