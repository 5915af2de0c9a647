#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vemmel/assets.h"

namespace vemmel {

// The content security policy sent with an HTML page: the configured policy
// with the page's script hashes added to "script-src" and its style hashes
// to "style-src"; a directive that is missing is added for them.
std::string policy_with_hashes(std::string_view policy, std::span<const PolicyHash> hashes);

}  // namespace vemmel
