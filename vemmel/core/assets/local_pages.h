#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/assets.h"
#include "vemmel/result.h"

namespace vemmel {

// The answer to one request of the local origin.
struct LocalResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
    std::optional<std::string> content_security_policy;
};

using DebugSink = std::function<void(std::string_view line)>;

// Serves a request of the local origin from the embedded pages. The key is
// tried as it is, with ".html", with "/index.html", and last "/index.html"
// itself; each miss that leaves another try goes to `debug`. An error when
// all four miss or the address is not of the local origin. The policy, if
// any, goes out with HTML pages only, carrying the page's hashes.
Result<LocalResponse> serve_local_page(const AssetProvider& assets, std::string_view address,
                                       const std::optional<std::string>& security_policy,
                                       const DebugSink& debug);

}  // namespace vemmel
