#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemmel/page_origin.h"
#include "vemmel/patterns.h"

namespace vemmel {

// The pages one grant covers: the shell's local pages, or remote pages whose
// address the pattern accepts.
struct GrantOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Local;
    std::optional<UrlPattern> pattern;  // for Remote

    static GrantOrigin local() { return GrantOrigin{}; }
    static GrantOrigin remote(UrlPattern pattern) {
        return GrantOrigin{Kind::Remote, std::move(pattern)};
    }
};

struct CommandGrant {
    GrantOrigin origin;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
    std::optional<std::uint64_t> scope_key;
};

// Grants already resolved to full command names ("plugin:dialog|message").
struct GrantTable {
    using Grants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
    Grants allowed;
    Grants denied;
    std::map<std::uint64_t, nlohmann::json> command_scopes;
    std::vector<nlohmann::json> global_scopes;
};

// The grants of `command` that cover the calling page, copied in list order,
// or nothing when none does.
std::optional<std::vector<CommandGrant>> resolve_access(const GrantTable& table,
                                                        std::string_view command,
                                                        std::string_view window,
                                                        std::string_view webview,
                                                        const PageOrigin& origin);

}  // namespace vemmel
