#pragma once

#include <string_view>

#include "vemmel/result.h"

namespace vemmel::plugins {

// The pattern a path must match before the shell plug-in opens it, when its
// setting "open" is on.
inline constexpr std::string_view default_open_pattern =
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Checks the path given to "open" against the pattern; the error names the
// argument position and the pattern.
Status validate_open_path(std::string_view path, std::string_view pattern = default_open_pattern);

}  // namespace vemmel::plugins
