#pragma once

#include <memory>
#include <string_view>

#include "vemmel/plugin.h"

// The shell's platform plug-ins, each created with its defaults.
namespace vemmel::plugins {

std::unique_ptr<Plugin> notification();
std::unique_ptr<Plugin> positioner();
std::unique_ptr<Plugin> dialog();
// Reads its settings ("open") from the configuration's plug-in settings.
std::unique_ptr<Plugin> shell();

// The plug-ins' page-side scripts. Each adds its plug-in's namespace to the
// shell's page-side global object and does nothing in a page without it.
extern const std::string_view dialog_page_script;
extern const std::string_view global_shortcut_page_script;
extern const std::string_view notification_page_script;
extern const std::string_view positioner_page_script;
extern const std::string_view shell_page_script;

}  // namespace vemmel::plugins
