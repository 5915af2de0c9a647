/*
 * Builds the shell's fixed set of built-in plug-ins, each linked to the application, and serves
 * lookups by name and page-end notices over that set. The event plug-in is kept in its own member
 * as well as in the list, so events() can return its concrete type.
 */
#include "builtin_plugins.h"

#include <algorithm>

#include "plugins/event/event_plugin.h"

namespace vemmel::plugins {
namespace {

class UnbuiltPlugin : public Plugin {
  public:
    explicit UnbuiltPlugin(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }

  private:
    std::string name_;
};

}  // namespace

std::shared_ptr<Plugin> make_unbuilt_plugin(std::string name) {
    return std::make_shared<UnbuiltPlugin>(std::move(name));
}

// events_ is made in the initialiser list so the same object can be placed in plugins_ in the
// body.
BuiltinPlugins::BuiltinPlugins(const AppLink& app) : events_(std::make_shared<EventPlugin>(app)) {
    plugins_ = {make_app_plugin(app),
                events_,
                make_path_plugin(app),
                make_webview_plugin(app),
                make_window_plugin(app),
                make_unbuilt_plugin("image"),
                make_unbuilt_plugin("menu"),
                make_unbuilt_plugin("tray"),
                make_unbuilt_plugin("resources")};
}

BuiltinPlugins::~BuiltinPlugins() = default;

void BuiltinPlugins::page_gone(WindowId window) const {
    for (const auto& plugin : plugins_) {
        plugin->on_page_gone(window);
    }
}

// A linear scan in which the first plug-in whose name equals `name` wins; no match gives nullptr.
std::shared_ptr<Plugin> BuiltinPlugins::find(std::string_view name) const {
    const auto found = std::find_if(plugins_.begin(), plugins_.end(),
                                    [&](const auto& plugin) { return plugin->name() == name; });
    return found == plugins_.end() ? nullptr : *found;
}

}  // namespace vemmel::plugins
