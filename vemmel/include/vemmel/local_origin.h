#pragma once

#include <string_view>

namespace vemmel {

// The origin under which the shell serves the embedded front-end pages.
inline constexpr std::string_view local_scheme = "vemmel";
inline constexpr std::string_view local_host = "localhost";
inline constexpr std::string_view local_origin = "vemmel://localhost";

}  // namespace vemmel
