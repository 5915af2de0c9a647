// Build-time generator: turns the first image of a Windows .ico file into a C++
// source file holding its pixels as 32 x 32 8-bit RGBA, rows top to bottom.
//
//   embed_icon <input.ico> <output.cpp>
//
// Only an uncompressed 32-bit BMP image is accepted, so the embedded pixels are
// exactly the ones stored in the file.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int icon_size = 32;
constexpr std::size_t pixel_count = std::size_t{icon_size} * icon_size;
constexpr std::size_t rgba_bytes = pixel_count * 4;

using Rgba = std::array<std::uint8_t, rgba_bytes>;

struct Decoded {
    Rgba rgba{};
    std::string error;  // empty on success
};

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::int32_t read_i32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(read_u32(bytes, at));
}

Decoded fail(std::string message) {
    Decoded result;
    result.error = std::move(message);
    return result;
}

Decoded decode_first_image(std::span<const std::uint8_t> file) {
    constexpr std::size_t header_size = 6;
    constexpr std::size_t entry_size = 16;
    if (file.size() < header_size || read_u16(file, 0) != 0 || read_u16(file, 2) != 1) {
        return fail("not an icon file (bad ICONDIR header)");
    }
    if (read_u16(file, 4) == 0) {
        return fail("icon file holds no images");
    }
    if (file.size() < header_size + entry_size) {
        return fail("icon directory is truncated");
    }

    const auto entry = file.subspan(header_size, entry_size);
    const int entry_width = entry[0] == 0 ? 256 : entry[0];
    const int entry_height = entry[1] == 0 ? 256 : entry[1];
    if (entry_width != icon_size || entry_height != icon_size) {
        return fail("first image is " + std::to_string(entry_width) + "x" +
                    std::to_string(entry_height) + ", expected 32x32");
    }
    const std::uint32_t image_length = read_u32(entry, 8);
    const std::uint32_t image_offset = read_u32(entry, 12);
    if (image_offset > file.size() || image_length > file.size() - image_offset) {
        return fail("first image lies outside the file");
    }
    const auto image = file.subspan(image_offset, image_length);

    static constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1a, '\n'};
    if (image.size() >= png_signature.size() &&
        std::equal(png_signature.begin(), png_signature.end(), image.begin())) {
        return fail("first image is PNG-compressed, expected a 32-bit BMP");
    }
    constexpr std::size_t info_header_size = 40;
    if (image.size() < info_header_size || read_u32(image, 0) < info_header_size) {
        return fail("first image has no BITMAPINFOHEADER");
    }
    const std::uint32_t dib_header_size = read_u32(image, 0);
    const std::int32_t dib_width = read_i32(image, 4);
    const std::int32_t dib_height = read_i32(image, 8);
    const std::uint16_t bit_count = read_u16(image, 14);
    const std::uint32_t compression = read_u32(image, 16);
    if (bit_count != 32) {
        return fail("first image has " + std::to_string(bit_count) +
                    " bits per pixel, expected 32");
    }
    if (compression != 0) {
        return fail("first image is compressed (biCompression " + std::to_string(compression) +
                    "), expected BI_RGB");
    }
    // Icon DIBs carry the XOR image and the AND mask, hence the doubled height.
    // A negative height would mean top-down rows, which some writers produce.
    const bool bottom_up = dib_height > 0;
    const std::int64_t abs_height = bottom_up ? dib_height : -static_cast<std::int64_t>(dib_height);
    constexpr std::int64_t masked_height = std::int64_t{icon_size} * 2;
    if (dib_width != icon_size || (abs_height != masked_height && abs_height != icon_size)) {
        return fail("first image's bitmap is " + std::to_string(dib_width) + "x" +
                    std::to_string(abs_height) + ", expected 32x64");
    }
    const bool has_mask = abs_height == masked_height;

    constexpr std::size_t pixel_stride = std::size_t{icon_size} * 4;
    constexpr std::size_t mask_stride = std::size_t{(icon_size + 31) / 32} * 4;
    const std::size_t pixels_at = dib_header_size;
    const std::size_t mask_at = pixels_at + pixel_stride * icon_size;
    const std::size_t needed = mask_at + (has_mask ? mask_stride * icon_size : 0);
    if (dib_header_size > image.size() || image.size() < needed) {
        return fail("first image's pixel data is truncated");
    }

    Decoded result;
    bool any_alpha = false;
    for (std::size_t row = 0; row < icon_size; ++row) {
        const std::size_t stored = bottom_up ? icon_size - 1 - row : row;
        for (std::size_t x = 0; x < icon_size; ++x) {
            const std::size_t from = pixels_at + stored * pixel_stride + x * 4;
            const std::size_t to = (row * icon_size + x) * 4;
            result.rgba[to + 0] = image[from + 2];
            result.rgba[to + 1] = image[from + 1];
            result.rgba[to + 2] = image[from + 0];
            result.rgba[to + 3] = image[from + 3];
            any_alpha = any_alpha || image[from + 3] != 0;
        }
    }
    // Old writers left the alpha channel empty and relied on the AND mask.
    if (!any_alpha) {
        for (std::size_t row = 0; row < icon_size; ++row) {
            const std::size_t stored = bottom_up ? icon_size - 1 - row : row;
            for (std::size_t x = 0; x < icon_size; ++x) {
                bool transparent = false;
                if (has_mask) {
                    const std::uint8_t bits = image[mask_at + stored * mask_stride + x / 8];
                    transparent = (bits & (0x80U >> (x % 8))) != 0;
                }
                result.rgba[(row * icon_size + x) * 4 + 3] = transparent ? 0 : 255;
            }
        }
    }
    return result;
}

std::string render_source(const Rgba& rgba) {
    std::string out;
    out.reserve(rgba.size() * 6 + 512);
    out +=
        "// Generated by tools/embed_icon.cpp from the first image of the application's .ico "
        "file.\n"
        "// Do not edit.\n\n"
        "#include \"icon_data.h\"\n\n"
        "namespace velstrand {\n\n"
        "const std::uint8_t default_window_icon_rgba[4096] = {\n";
    constexpr std::size_t per_line = 16;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        if (i % per_line == 0) {
            out += "   ";
        }
        std::array<char, 8> cell{};
        std::snprintf(cell.data(), cell.size(), " 0x%02x,", static_cast<unsigned>(rgba[i]));
        out += cell.data();
        if (i % per_line == per_line - 1) {
            out += '\n';
        }
    }
    out += "};\n\n} // namespace velstrand\n";
    return out;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Writes next to the target and renames, so a failed run never leaves a
// half-written source that the build would then treat as up to date.
bool write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed_icon <input.ico> <output.cpp>\n");
        return 2;
    }
    const std::filesystem::path input = argv[1];
    const std::filesystem::path output = argv[2];

    const auto bytes = read_file(input);
    if (!bytes) {
        std::fprintf(stderr, "embed_icon: %s: cannot read file\n", input.string().c_str());
        return 1;
    }
    const Decoded decoded = decode_first_image(*bytes);
    if (!decoded.error.empty()) {
        std::fprintf(stderr, "embed_icon: %s: %s\n", input.string().c_str(), decoded.error.c_str());
        return 1;
    }
    if (!write_file(output, render_source(decoded.rgba))) {
        std::fprintf(stderr, "embed_icon: %s: cannot write file\n", output.string().c_str());
        return 1;
    }
    return 0;
}
