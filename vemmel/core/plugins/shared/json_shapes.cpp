/*
 * Turns positions, sizes, monitors and themes into the JSON shapes that built-in commands answer
 * with.
 */
#include "json_shapes.h"

namespace vemmel::plugins {

nlohmann::json position_json(Position position) {
    return {{"x", position.x}, {"y", position.y}};
}

nlohmann::json size_json(Size size) {
    return {{"width", size.width}, {"height", size.height}};
}

// Position and size nest as their own objects, and the scale factor goes under the key
// "scaleFactor".
nlohmann::json monitor_json(const NamedMonitor& monitor) {
    return {{"name", monitor.name},
            {"position", position_json(monitor.monitor.position)},
            {"size", size_json(monitor.monitor.size)},
            {"scaleFactor", monitor.monitor.scale_factor}};
}

// Any theme other than Dark answers "light".
nlohmann::json theme_json(Theme theme) {
    return theme == Theme::Dark ? "dark" : "light";
}

}  // namespace vemmel::plugins
