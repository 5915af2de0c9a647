#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vemmel {

// The content type a local page is served as: "image/svg+xml" for a path
// ending in ".svg"; otherwise the type its leading bytes show, then the type
// of the path's extension, then "text/html".
std::string_view local_content_type(std::string_view path, std::span<const std::uint8_t> body);

// The binary file type that the leading bytes show. Text of any kind,
// HTML included, shows nothing.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> body);

// The type of the part after the last "." of the path, ignoring letter case.
std::optional<std::string_view> content_type_of_extension(std::string_view path);

}  // namespace vemmel
