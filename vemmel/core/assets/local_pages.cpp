/*
 * Turns an address into a table key and tries up to four paths in the asset provider. The first
 * body found is served, with its content type and, for HTML, the policy extended by that path's
 * hashes.
 */
#include "local_pages.h"

#include <array>

#include "content_type.h"
#include "page_policy.h"
#include "request_key.h"

namespace vemmel {

Result<LocalResponse> serve_local_page(const AssetProvider& assets, std::string_view address,
                                       const std::optional<std::string>& security_policy,
                                       const DebugSink& debug) {
    VEMMEL_TRY_ASSIGN(auto key, local_page_key(address));
    // For the key "/docs" the tries are "/docs", "/docs.html", "/docs/index.html" and
    // "/index.html". The type and the hashes come from whichever path answered.
    const std::array<std::string, 4> tries{key, key + ".html", key + "/index.html", "/index.html"};
    for (std::size_t attempt = 0; attempt < tries.size(); ++attempt) {
        const auto& path = tries[attempt];
        auto body = assets.get_page(path);
        if (!body) {
            // The last try has no successor, so its miss is not reported here. The error below
            // reports it instead.
            if (attempt + 1 < tries.size() && debug) {
                debug("local page " + path + " not found, trying " + tries[attempt + 1]);
            }
            continue;
        }
        LocalResponse response;
        response.content_type = std::string(local_content_type(path, *body));
        response.body = std::move(*body);
        if (security_policy && response.content_type == "text/html") {
            const auto hashes = assets.policy_hashes(path);
            response.content_security_policy = policy_with_hashes(*security_policy, hashes);
        }
        return response;
    }
    return make_error("no local page for " + key);
}

}  // namespace vemmel
