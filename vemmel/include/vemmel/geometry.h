/*
 * Plain value types for window positions, window sizes and monitor geometry; each compares member
 * by member through its defaulted equality operator, with no validation of ranges.
 */
#pragma once

#include <cstdint>

namespace vemmel {

// Physical pixels unless a name says otherwise.
struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Position&) const = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Size&) const = default;
};

struct Monitor {
    Position position;
    Size size;
    double scale_factor = 1.0;
    bool operator==(const Monitor&) const = default;
};

}  // namespace vemmel
