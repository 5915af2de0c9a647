#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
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

// One grant. Its patterns are spans over storage the table's maker keeps: a
// grant copied out of a table is valid while the table's storage is.
struct CommandGrant {
    GrantOrigin origin;
    std::span<const GlobPattern> windows;
    std::span<const GlobPattern> webviews;
    std::optional<std::uint64_t> scope_key;
};

// The grants of one full command name ("plugin:dialog|message").
struct GrantEntry {
    std::string_view command;
    std::span<const CommandGrant> grants;
};

// Grants already resolved to full command names. A view over lists that are
// fixed when the program is built or made once; nothing is copied to read
// it.
struct GrantTable {
    // In ascending byte order of the names, each name once.
    std::span<const GrantEntry> allowed;
    std::span<const GrantEntry> denied;
    std::map<std::uint64_t, nlohmann::json> command_scopes;
    std::vector<nlohmann::json> global_scopes;
    // What the spans point into when the table was made at run time; empty
    // for compile-time data.
    std::shared_ptr<const void> storage;
};

// The entry of `command` in `entries` (in ascending byte order), or none.
const GrantEntry* find_grants(std::span<const GrantEntry> entries, std::string_view command);

// The grants of `command` that cover the calling page, copied in list order,
// or nothing when none does.
std::optional<std::vector<CommandGrant>> resolve_access(const GrantTable& table,
                                                        std::string_view command,
                                                        std::string_view window,
                                                        std::string_view webview,
                                                        const PageOrigin& origin);

}  // namespace vemmel
