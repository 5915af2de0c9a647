/*
 * Works out where a window goes on its current monitor, moves it there, and makes the "positioner"
 * plug-in by name. move_window reads the monitor, then the window's outer size, and returns either
 * error as is before calling set_outer_position with the centred point. Center is the only
 * placement it handles; any other answers "unknown window placement".
 */
#include "vemmel/positioner.h"

#include <cstdint>

#include "named_plugin.h"
#include "vemmel/plugins.h"

namespace vemmel {
namespace {

// Two's-complement wrap-around instead of undefined overflow.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    // The sum is taken in uint32 arithmetic, where overflow wraps modulo 2^32, and is then
    // converted back to int32.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The start of the span plus half its extent, minus half the window's. For a monitor at x 100,
// width 1920, and a window 801 wide: 100 + 960 − 400 = 660.
std::int32_t centre(std::int32_t start, std::int32_t extent, std::int32_t outer) {
    // Integer division truncates toward zero.
    return wrapping_sub(wrapping_add(start, extent / 2), outer / 2);
}

}  // namespace

Position centered_position(const Monitor& monitor, Size outer_size) {
    return Position{centre(monitor.position.x, monitor.size.width, outer_size.width),
                    centre(monitor.position.y, monitor.size.height, outer_size.height)};
}

Status move_window(const WebWindow& window, WindowPlacement placement) {
    switch (placement) {
        case WindowPlacement::Center: {
            auto monitor = window.current_monitor();
            if (!monitor.ok()) {
                return monitor.error();
            }
            auto outer = window.outer_size();
            if (!outer.ok()) {
                return outer.error();
            }
            return window.set_outer_position(centered_position(*monitor, *outer));
        }
    }
    return make_error("unknown window placement");
}

namespace plugins {

std::unique_ptr<Plugin> positioner() {
    return std::make_unique<NamedPlugin>("positioner");
}

}  // namespace plugins
}  // namespace vemmel
