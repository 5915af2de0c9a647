// The embedded default window icon against an independent decode of the icon
// files it comes from.

#include "icon_data.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Built from the build-time source-directory macro, so every test reads the icon files in the
// source tree.
const std::filesystem::path icons_dir = std::filesystem::path(VELSTRAND_SOURCE_DIR) / "icons";

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    // If the file cannot be opened, the stream fails silently and the result is empty.
    // read_directory then rejects it, since its size is below 6.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian, as in ICO headers. For example, the bytes 16 00 00 00 give 22. The caller must
// keep at + 3 inside the span, because operator[] does no bounds checking.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The spans point into the caller's file buffer, so that buffer must outlive the entries.
struct IcoEntry {
    int width;
    int height;
    std::span<const std::uint8_t> record;  // its 16-byte ICONDIRENTRY
    std::span<const std::uint8_t> image;
};

// Reads the ICONDIR; an empty result means the directory is malformed.
std::vector<IcoEntry> read_directory(std::span<const std::uint8_t> file) {
    // The 6-byte header holds a reserved word that must be 0 and a type word that must be 1, both
    // little-endian.
    if (file.size() < 6 || file[0] != 0 || file[1] != 0 || file[2] != 1 || file[3] != 0) {
        return {};
    }
    const std::size_t count = file[4] | (file[5] << 8);
    // The header plus one 16-byte record per image must fit in the file; six images need 102
    // bytes.
    if (file.size() < 6 + 16 * count) {
        return {};
    }
    std::vector<IcoEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = file.subspan(6 + 16 * i, 16);
        const std::uint32_t length = read_u32(entry, 8);
        const std::uint32_t offset = read_u32(entry, 12);
        // Written as length > size - offset so that offset + length cannot wrap around.
        if (offset > file.size() || length > file.size() - offset) {
            return {};
        }
        // A stored size byte of 0 means 256, which is how the 256x256 entry is listed.
        entries.push_back({entry[0] == 0 ? 256 : entry[0], entry[1] == 0 ? 256 : entry[1], entry,
                           file.subspan(offset, length)});
    }
    return entries;
}

// gdk-pixbuf's ICO loader picks the largest image, so hand it a file that
// holds only the one we want.
std::vector<std::uint8_t> single_image_ico(const IcoEntry& entry) {
    // A header announcing exactly one image.
    std::vector<std::uint8_t> out{0, 0, 1, 0, 1, 0};
    // Keeps the record's first 8 bytes, which hold the sizes, colour count, planes and bit depth.
    // The length and offset that follow are rewritten for the new layout.
    out.insert(out.end(), entry.record.begin(), entry.record.begin() + 8);
    const auto put_u32 = [&out](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    put_u32(static_cast<std::uint32_t>(entry.image.size()));
    // The image starts right after the 6-byte header and the single 16-byte record, at byte 22.
    put_u32(6 + 16);
    out.insert(out.end(), entry.image.begin(), entry.image.end());
    return out;
}

// On success the error field is empty; failure() returns sizes of 0 and no pixels.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // packed, rows top to bottom
    std::string error;
};

Pixels failure(std::string message) {
    Pixels result;
    result.error = std::move(message);
    return result;
}

// Copies only width * 4 bytes from each row and drops the rowstride padding, so the result
// compares byte for byte with the embedded array. A 32-wide image gives 128 bytes per row and
// 4,096 bytes in total.
Pixels packed_rgba(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || !gdk_pixbuf_get_has_alpha(pixbuf) ||
        gdk_pixbuf_get_n_channels(pixbuf) != 4) {
        return failure("decoded image is not 8-bit RGBA");
    }
    Pixels result;
    result.width = gdk_pixbuf_get_width(pixbuf);
    result.height = gdk_pixbuf_get_height(pixbuf);
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const auto row_bytes = static_cast<std::size_t>(result.width) * 4;
    const guint8* data = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < result.height; ++y) {
        const guint8* row = data + static_cast<std::size_t>(y) * stride;
        result.rgba.insert(result.rgba.end(), row, row + row_bytes);
    }
    return result;
}

// The type argument forces the decoder rather than letting gdk-pixbuf sniff the bytes.
Pixels decode_with_loader(std::span<const std::uint8_t> bytes, const char* type) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type(type, &error);
    if (loader == nullptr) {
        return failure(error->message);
    }
    // Close must succeed as well, because it finishes the decode of whatever write buffered.
    if (!gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) ||
        !gdk_pixbuf_loader_close(loader, &error)) {
        return failure(error->message);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);  // owned by the loader
    if (pixbuf == nullptr) {
        return failure("loader produced no image");
    }
    // The pixels are copied here, before the loader and its pixbuf are released on return.
    return packed_rgba(pixbuf);
}

Pixels decode_file(const std::filesystem::path& path) {
    g_autoptr(GError) error = nullptr;
    // Here gdk-pixbuf chooses the format from the file itself.
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (pixbuf == nullptr) {
        return failure(error->message);
    }
    return packed_rgba(pixbuf);
}

// Names the first differing pixel, so a failure says where rather than
// dumping 4,096 bytes.
std::string first_difference(std::span<const std::uint8_t> expected,
                             std::span<const std::uint8_t> actual) {
    if (expected.size() != actual.size()) {
        return "sizes differ: " + std::to_string(expected.size()) + " vs " +
               std::to_string(actual.size());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            // The coordinates assume a 32-pixel row. For example, i = 130 is pixel 32, which
            // becomes (0, 1) and channel "RGBA"[2], that is B.
            const std::size_t pixel = i / 4;
            const auto channel = std::string(1, "RGBA"[i % 4]);
            return "pixel (" + std::to_string(pixel % 32) + ", " + std::to_string(pixel / 32) +
                   ") channel " + channel + ": expected " + std::to_string(expected[i]) +
                   ", embedded " + std::to_string(actual[i]);
        }
    }
    // An empty string means every byte matched, which is what the tests compare against.
    return {};
}

std::span<const std::uint8_t> embedded() {
    return std::span<const std::uint8_t>(velstrand::default_window_icon_rgba);
}

TEST(DefaultWindowIcon, EqualsTheFirstImageOfTheIconFileDecodedByGdkPixbuf) {
    // The first directory entry is the 32x32 image, as the order test below requires.
    const auto file = read_bytes(icons_dir / "icon.ico");
    const auto entries = read_directory(file);
    ASSERT_FALSE(entries.empty()) << "icon.ico has no readable directory";

    // The file is repacked so that the loader cannot prefer a larger image.
    const auto decoded = decode_with_loader(single_image_ico(entries.front()), "ico");
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    ASSERT_EQ(decoded.width, 32);
    ASSERT_EQ(decoded.height, 32);
    EXPECT_EQ(first_difference(decoded.rgba, embedded()), "");
}

TEST(DefaultWindowIcon, EqualsTheThirtyTwoPixelPng) {
    const auto decoded = decode_file(icons_dir / "32x32.png");
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    ASSERT_EQ(decoded.width, 32);
    ASSERT_EQ(decoded.height, 32);
    EXPECT_EQ(first_difference(decoded.rgba, embedded()), "");
}

TEST(IconFile, HoldsItsSixImagesInBundleOrder) {
    const auto file = read_bytes(icons_dir / "icon.ico");
    // An unreadable directory gives no sizes and so fails the comparison below.
    const auto entries = read_directory(file);
    std::vector<std::array<int, 2>> sizes;
    sizes.reserve(entries.size());
    for (const auto& entry : entries) {
        sizes.push_back({entry.width, entry.height});
    }
    const std::vector<std::array<int, 2>> expected{{32, 32}, {16, 16}, {24, 24},
                                                   {48, 48}, {64, 64}, {256, 256}};
    EXPECT_EQ(sizes, expected);
}

TEST(IconFile, EveryImageDecodesAtItsListedSize) {
    const auto file = read_bytes(icons_dir / "icon.ico");
    for (const auto& entry : read_directory(file)) {
        // Tags any failure inside this iteration with the entry's size.
        SCOPED_TRACE(std::to_string(entry.width) + "x" + std::to_string(entry.height));
        if (entry.width == 256) {
            // gdk-pixbuf's ICO loader skips PNG-compressed images; read it as a PNG.
            const auto png = decode_with_loader(entry.image, "png");
            ASSERT_TRUE(png.error.empty()) << png.error;
            EXPECT_EQ(png.width, 256);
            EXPECT_EQ(png.height, 256);
            continue;
        }
        const auto decoded = decode_with_loader(single_image_ico(entry), "ico");
        ASSERT_TRUE(decoded.error.empty()) << decoded.error;
        EXPECT_EQ(decoded.width, entry.width);
        EXPECT_EQ(decoded.height, entry.height);
    }
}

}  // namespace
