#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vemmel/page_command.h"
#include "vemmel/result.h"

namespace vemmel::detail {

// What a page's bridge sends: {"cmd": name, "args": value} or
// {"cmd": name, "bytes": [0-255, ...]}.
struct PageRequest {
    std::string command;
    CommandArguments arguments;
};

inline constexpr std::size_t max_page_request_bytes = 16u << 20;
inline constexpr std::size_t max_page_request_depth = 256;

Result<PageRequest> parse_page_request(std::string_view text);

}  // namespace vemmel::detail
