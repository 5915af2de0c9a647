#pragma once

#include <nlohmann/json.hpp>

#include "backend.h"
#include "vemmel/config.h"
#include "vemmel/geometry.h"

// The JSON forms in which built-in commands answer geometry.
namespace vemmel::plugins {

nlohmann::json position_json(Position position);
nlohmann::json size_json(Size size);
// {name, position, size, scaleFactor}
nlohmann::json monitor_json(const NamedMonitor& monitor);
// "dark" or "light"
nlohmann::json theme_json(Theme theme);

}  // namespace vemmel::plugins
