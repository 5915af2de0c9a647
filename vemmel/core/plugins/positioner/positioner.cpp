/*
 * Places a window at one of nine spots on its current monitor. placed_position derives the
 * monitor's left, top, right and bottom edges and the centred point, then picks the pair the
 * placement names. move_window reads the monitor and the window's outer size, returns either error
 * as is, and sets the outer position. Coordinates are added with wrap-around, so extreme monitor
 * values wrap instead of overflowing.
 */
#include "vemmel/positioner.h"

#include <cstdint>

namespace vemmel {
namespace {

// Two's-complement wrap-around instead of undefined overflow.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Halves truncate: a window 801 wide on a 1920-wide monitor at x 0 gets 0 + 960 − 400 = 560.
std::int32_t centre(std::int32_t start, std::int32_t extent, std::int32_t outer) {
    // Integer division truncates toward zero.
    return wrapping_sub(wrapping_add(start, extent / 2), outer / 2);
}

}  // namespace

Position centered_position(const Monitor& monitor, Size outer_size) {
    return Position{centre(monitor.position.x, monitor.size.width, outer_size.width),
                    centre(monitor.position.y, monitor.size.height, outer_size.height)};
}

Position placed_position(const Monitor& monitor, Size outer_size, WindowPlacement placement) {
    const auto centred = centered_position(monitor, outer_size);
    const auto left = monitor.position.x;
    const auto top = monitor.position.y;
    // The x at which the window's right edge meets the monitor's: 0 + 1920 − 800 = 1120 for an
    // 800-wide window on a monitor at x 0. bottom works the same way vertically.
    const auto right =
        wrapping_sub(wrapping_add(monitor.position.x, monitor.size.width), outer_size.width);
    const auto bottom =
        wrapping_sub(wrapping_add(monitor.position.y, monitor.size.height), outer_size.height);
    switch (placement) {
        case WindowPlacement::TopLeft:
            return {left, top};
        case WindowPlacement::TopRight:
            return {right, top};
        case WindowPlacement::BottomLeft:
            return {left, bottom};
        case WindowPlacement::BottomRight:
            return {right, bottom};
        case WindowPlacement::TopCenter:
            return {centred.x, top};
        case WindowPlacement::BottomCenter:
            return {centred.x, bottom};
        case WindowPlacement::LeftCenter:
            return {left, centred.y};
        case WindowPlacement::RightCenter:
            return {right, centred.y};
        case WindowPlacement::Center:
            return centred;
    }
    // Reached only by a value that no case names; it falls back to the centre.
    return centred;
}

Status move_window(const WebWindow& window, WindowPlacement placement) {
    auto monitor = window.current_monitor();
    if (!monitor.ok()) {
        return monitor.error();
    }
    auto outer = window.outer_size();
    if (!outer.ok()) {
        return outer.error();
    }
    return window.set_outer_position(placed_position(*monitor, *outer, placement));
}

}  // namespace vemmel
