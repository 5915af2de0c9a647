#pragma once

#include <cstddef>
#include <optional>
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

// The sending frame as the shell's isolated bridge in that frame reports it.
struct SendingFrame {
    std::string address;
    std::string origin;  // serialised, "null" for an opaque origin
};

// "scheme://host[:port]" of an address with a host, "null" otherwise.
std::string serialised_origin(std::string_view address);

// The address a call is checked against: the page's own for its top
// document and same-origin frames, the frame's own for any other frame.
std::string calling_address(std::string_view page_address,
                            const std::optional<SendingFrame>& frame);

}  // namespace vemmel::detail
