#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vemmel {

// An 8-bit RGBA image, rows top to bottom, whose pixels live elsewhere
// (usually in the binary's constant data).
struct ImageView {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

// An RGBA image that owns its pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    static Image copy_of(ImageView view) {
        return Image{view.width, view.height, {view.rgba.begin(), view.rgba.end()}};
    }
    ImageView view() const { return ImageView{width, height, rgba}; }
};

}  // namespace vemmel
