/*
 * Picks the content type for a local page body. Binary formats are recognised by fixed bytes at a
 * set offset. Names are then looked up in a table of extensions. local_content_type combines the
 * two: the ".svg" suffix wins, then the leading bytes, then the extension, then "text/html". Both
 * tables are searched in order, and the first match wins.
 */
#include "content_type.h"
#include "ascii.h"

#include <algorithm>
#include <array>
#include <string>

namespace vemmel {
namespace {

// One binary format: the type given when `bytes` sit at `offset` from the start of the body.
struct Signature {
    std::size_t offset;
    std::string_view bytes;
    std::string_view type;
};

using namespace std::string_view_literals;

// Leading bytes of binary formats a front end may ship.
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},  // after "RIFF" and the size
    Signature{0, "\x00\x00\x01\x00"sv, "image/x-icon"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{4, "ftyp"sv, "video/mp4"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "\x1f\x8b"sv, "application/gzip"sv},
};

struct Extension {
    std::string_view name;
    std::string_view type;
};

// Extensions in lower case. Lookups lower the path's extension before comparing, so "PNG" and
// "png" both find "image/png".
constexpr std::array extensions{
    Extension{"html", "text/html"},      Extension{"htm", "text/html"},
    Extension{"css", "text/css"},        Extension{"js", "text/javascript"},
    Extension{"mjs", "text/javascript"}, Extension{"json", "application/json"},
    Extension{"svg", "image/svg+xml"},   Extension{"png", "image/png"},
    Extension{"jpg", "image/jpeg"},      Extension{"jpeg", "image/jpeg"},
    Extension{"gif", "image/gif"},       Extension{"webp", "image/webp"},
    Extension{"ico", "image/x-icon"},    Extension{"wasm", "application/wasm"},
    Extension{"pdf", "application/pdf"}, Extension{"txt", "text/plain"},
    Extension{"csv", "text/csv"},        Extension{"xml", "application/xml"},
    Extension{"woff", "font/woff"},      Extension{"woff2", "font/woff2"},
    Extension{"ttf", "font/ttf"},        Extension{"otf", "font/otf"},
    Extension{"mp3", "audio/mpeg"},      Extension{"ogg", "audio/ogg"},
    Extension{"mp4", "video/mp4"},       Extension{"webm", "video/webm"},
};

// The body must hold at least offset plus length bytes. The WEBP entry therefore needs 12 bytes,
// and a shorter body matches nothing rather than reading past its end.
bool starts_with_at(std::span<const std::uint8_t> body, const Signature& signature) {
    if (body.size() < signature.offset + signature.bytes.size()) {
        return false;
    }
    return std::equal(signature.bytes.begin(), signature.bytes.end(),
                      body.begin() + static_cast<std::ptrdiff_t>(signature.offset),
                      [](char expected, std::uint8_t actual) {
                          // The expected char is turned into an unsigned byte before comparing, so
                          // bytes above 0x7F match whether or not plain char is signed.
                          return static_cast<std::uint8_t>(expected) == actual;
                      });
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body) {
    for (const auto& signature : signatures) {
        if (starts_with_at(body, signature)) {
            // The WEBP bytes at offset 8 are not enough by themselves. The body must also begin
            // with "RIFF", or the search goes on to the later entries.
            if (signature.type == "image/webp" && !starts_with_at(body, {0, "RIFF", ""})) {
                continue;
            }
            return signature.type;
        }
    }
    return std::nullopt;
}

// The last dot is searched in the whole path, not just its final part. So "/v1.2/readme" gives
// "2/readme", which matches no entry.
std::optional<std::string_view> content_type_of_extension(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string extension = ascii::to_lower(path.substr(dot + 1));
    for (const auto& known : extensions) {
        if (known.name == extension) {
            return known.type;
        }
    }
    return std::nullopt;
}

// Examples: "/logo.svg" gives "image/svg+xml" whatever its bytes. "/app.js" with a text body shows
// no signature and so gives "text/javascript". "/about" has no dot and gives "text/html".
std::string_view local_content_type(std::string_view path, std::span<const std::uint8_t> body) {
    // This suffix test is case-sensitive and runs before sniffing. "/LOGO.SVG" still ends as
    // "image/svg+xml" through the lowered extension, as long as its bytes show no binary format.
    if (path.ends_with(".svg")) {
        return "image/svg+xml";
    }
    if (auto sniffed = sniff_content_type(body)) {
        return *sniffed;
    }
    return content_type_of_extension(path).value_or("text/html");
}

}  // namespace vemmel
