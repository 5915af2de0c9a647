#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vemmel/page_origin.h"

namespace vemmel::detail {

// The sending frame as the shell's isolated bridge in that frame reports it.
struct SendingFrame {
    std::string address;
    std::string origin;  // serialised, "null" for an opaque origin
};

// "scheme://host[:port]" of an address with a host, "null" otherwise.
std::string serialised_origin(std::string_view address);

// The origin a call is checked against. The top document and the frames
// that share its origin (srcdoc and about:blank frames of the page among
// them) are the page; any other frame is its own origin, and an opaque one
// (a sandboxed frame, a data: document) is nobody's.
PageOrigin calling_origin(std::string_view page_address, const std::optional<SendingFrame>& frame,
                          std::span<const std::string_view> registered_schemes);

}  // namespace vemmel::detail
