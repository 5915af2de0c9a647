#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "../backend.h"
#include "vemmel/plugin.h"

namespace vemmel::detail {

class AppState;
class EventPlugin;

// The shell's own version, which "plugin:app|vemmel_version" answers.
inline constexpr std::string_view shell_version = "0.1.0";

// The plug-ins the shell brings itself: app, event, path, webview and
// window, plus image, menu, tray and resources, which take no command
// here. They answer page commands like any plug-in but are not among the
// application's plug-ins.
class BuiltinPlugins {
  public:
    explicit BuiltinPlugins(AppState& state);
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

// Factories of the single plug-ins; each holds the state by reference, which
// outlives it.
std::shared_ptr<Plugin> make_app_plugin(AppState& state);
std::shared_ptr<Plugin> make_path_plugin(AppState& state);
std::shared_ptr<Plugin> make_webview_plugin(AppState& state);
std::shared_ptr<Plugin> make_window_plugin(AppState& state);
// A plug-in that knows its name and no command.
std::shared_ptr<Plugin> make_unbuilt_plugin(std::string name);

}  // namespace vemmel::detail
