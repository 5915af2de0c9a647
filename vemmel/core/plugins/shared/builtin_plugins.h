#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "linked_plugin.h"
#include "vemmel/plugin.h"

namespace vemmel::plugins {

class EventPlugin;

// The shell's own version, which "plugin:app|vemmel_version" answers.
inline constexpr std::string_view shell_version = "0.1.0";

// The plug-ins the shell brings itself: app, event, path, webview and
// window, plus image, menu, tray and resources, which take no command
// here. They answer page commands like any plug-in but are not among the
// application's plug-ins.
class BuiltinPlugins {
  public:
    explicit BuiltinPlugins(const AppLink& app);
    ~BuiltinPlugins();
    BuiltinPlugins(const BuiltinPlugins&) = delete;
    BuiltinPlugins& operator=(const BuiltinPlugins&) = delete;

    // The built-in plug-in of that name (without "core:"), or nothing.
    std::shared_ptr<Plugin> find(std::string_view name) const;

    EventPlugin& events() const { return *events_; }
    // Hands the end of the window's top document to each built-in plug-in.
    void page_gone(WindowId window) const;

  private:
    std::shared_ptr<EventPlugin> events_;
    std::vector<std::shared_ptr<Plugin>> plugins_;
};

// Factories of the single plug-ins, each linked to the application.
std::shared_ptr<Plugin> make_app_plugin(AppLink app);
std::shared_ptr<Plugin> make_path_plugin(AppLink app);
std::shared_ptr<Plugin> make_webview_plugin(AppLink app);
std::shared_ptr<Plugin> make_window_plugin(AppLink app);
// A plug-in that knows its name and no command.
std::shared_ptr<Plugin> make_unbuilt_plugin(std::string name);

}  // namespace vemmel::plugins
