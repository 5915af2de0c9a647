#pragma once

#include <string_view>

#include "vemmel/result.h"

namespace vemmel::plugins {

// The pattern a path must match before the shell plug-in opens it, when its
// setting "open" is on, as an ECMAScript regular expression.
inline constexpr std::string_view open_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Whether `path` holds a match of `open_pattern`, answered as std::regex
// answers for the pattern over the path's bytes, in constant time and stack.
bool matches_open_pattern(std::string_view path);

// Checks the path given to "open" against the pattern; the error names the
// argument position and the pattern.
Status validate_open_path(std::string_view path);

}  // namespace vemmel::plugins
