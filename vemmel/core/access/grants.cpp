/*
 * Decides which grants let a command run for a given window, webview and origin. find_grants
 * binary-searches a command-sorted table. resolve_access filters the allowed entry's grants by
 * origin and labels, and a covering denial for the same command discards the whole result.
 * parsed_address keeps the last address parsed on each thread, so repeated checks from one page
 * skip parsing.
 */
#include "vemmel/grants.h"

#include <algorithm>

namespace vemmel {
namespace {

// A page sends its commands from one address, so the thread keeps the last
// address it parsed for the next check.
const Result<Url>& parsed_address(std::string_view address) {
    thread_local std::string last_address;
    thread_local Result<Url> last_url = make_error("no address parsed yet");
    // The empty check forces a parse for an empty address on every call. The first call also
    // always parses, since last_address starts empty.
    if (last_address != address || last_address.empty()) {
        last_url = Url::parse(address);
        last_address.assign(address);
    }
    return last_url;
}

}  // namespace

// Needs entries sorted ascending by command; with duplicate commands it returns the first. The
// pointer aims into entries and is valid only as long as they are.
const GrantEntry* find_grants(std::span<const GrantEntry> entries, std::string_view command) {
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), command,
        [](const GrantEntry& entry, std::string_view name) { return entry.command < name; });
    return found != entries.end() && found->command == command ? &*found : nullptr;
}

std::optional<std::vector<CommandGrant>> resolve_access(const GrantTable& table,
                                                        std::string_view command,
                                                        std::string_view window,
                                                        std::string_view webview,
                                                        const PageOrigin& origin) {
    const auto* found = find_grants(table.allowed, command);
    if (found == nullptr) {
        return std::nullopt;
    }
    const auto* denied = find_grants(table.denied, command);
    // A remote address is parsed only if a remote grant is tried.
    const Result<Url>* remote_url = nullptr;
    // Local grants match only a local origin. Remote grants need a remote origin, a pattern and an
    // address that parses.
    auto origin_matches = [&](const GrantOrigin& grant) {
        if (grant.kind == GrantOrigin::Kind::Local) {
            return origin.is_local();
        }
        if (!origin.is_remote() || !grant.pattern) {
            return false;
        }
        if (remote_url == nullptr) {
            remote_url = &parsed_address(origin.address);
        }
        return remote_url->ok() && grant.pattern->matches(remote_url->value());
    };
    // One matching webview or window label is enough; an empty label list matches nothing.
    auto labels_match = [&](const CommandGrant& grant) {
        auto matches = [](std::string_view label) {
            return [label](const GlobPattern& pattern) { return pattern.matches(label); };
        };
        return std::any_of(grant.webviews.begin(), grant.webviews.end(), matches(webview)) ||
               std::any_of(grant.windows.begin(), grant.windows.end(), matches(window));
    };

    auto covers_page = [&](const CommandGrant& grant) {
        return origin_matches(grant.origin) && labels_match(grant);
    };

    std::vector<CommandGrant> passed;
    passed.reserve(found->grants.size());
    for (const auto& grant : found->grants) {
        if (covers_page(grant)) {
            passed.push_back(grant);
        }
    }
    // A denial that covers the page wins over every grant.
    if (passed.empty() || (denied != nullptr && std::any_of(denied->grants.begin(),
                                                            denied->grants.end(), covers_page))) {
        return std::nullopt;
    }
    return passed;
}

}  // namespace vemmel
