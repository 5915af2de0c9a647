#include "vemmel/grants.h"

#include <algorithm>

namespace vemmel {

std::optional<std::vector<CommandGrant>> resolve_access(const GrantTable& table,
                                                        std::string_view command,
                                                        std::string_view window,
                                                        std::string_view webview,
                                                        const PageOrigin& origin) {
    const auto found = table.allowed.find(command);
    if (found == table.allowed.end()) {
        return std::nullopt;
    }
    // A remote address is parsed once, and only if a remote grant is tried.
    std::optional<Result<Url>> remote_url;
    auto origin_matches = [&](const GrantOrigin& grant) {
        if (grant.kind == GrantOrigin::Kind::Local) {
            return origin.is_local();
        }
        if (!origin.is_remote() || !grant.pattern) {
            return false;
        }
        if (!remote_url) {
            remote_url.emplace(Url::parse(origin.address));
        }
        return remote_url->ok() && grant.pattern->matches(remote_url->value());
    };
    auto labels_match = [&](const CommandGrant& grant) {
        auto matches = [](std::string_view label) {
            return [label](const GlobPattern& pattern) { return pattern.matches(label); };
        };
        return std::any_of(grant.webviews.begin(), grant.webviews.end(), matches(webview)) ||
               std::any_of(grant.windows.begin(), grant.windows.end(), matches(window));
    };

    std::vector<CommandGrant> passed;
    for (const auto& grant : found->second) {
        if (origin_matches(grant.origin) && labels_match(grant)) {
            passed.push_back(grant);
        }
    }
    if (passed.empty()) {
        return std::nullopt;
    }
    return passed;
}

}  // namespace vemmel
