#pragma once

#include <cstdint>

namespace velstrand {

// The first image of icons/icon.ico, decoded at build time.
inline constexpr int default_window_icon_size = 32;  // width and height in pixels

// Rows top to bottom, 8-bit RGBA, not premultiplied.
extern const std::uint8_t default_window_icon_rgba[4096];

}  // namespace velstrand
