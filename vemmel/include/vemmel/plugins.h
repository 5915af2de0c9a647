#pragma once

#include <memory>

#include "vemmel/plugin.h"

// The shell's platform plug-ins, each created with its defaults.
namespace vemmel::plugins {

std::unique_ptr<Plugin> notification();
std::unique_ptr<Plugin> positioner();
std::unique_ptr<Plugin> dialog();
// Reads its settings ("open") from the configuration's plug-in settings.
std::unique_ptr<Plugin> shell();

}  // namespace vemmel::plugins
