/*
 * Rebuilds a content security policy string with page hashes added. Directives are split on ";",
 * trimmed and kept in order. Each hash kind's sources are appended to the matching directive, or a
 * new directive is appended at the end.
 */
#include "page_policy.h"
#include "ascii.h"

#include <vector>

namespace vemmel {
namespace {

// A directive's name ends at its first space or tab, or at its end when it has neither.
std::string_view directive_name(std::string_view directive) {
    return directive.substr(0, directive.find_first_of(" \t"));
}

// Only the first directive whose name equals `name` exactly gets the sources. Case counts, so
// "Script-Src" is not matched and a new "script-src" directive is added.
void add_hashes(std::vector<std::string>& directives, std::string_view name,
                std::span<const PolicyHash> hashes, PolicyHash::Kind kind) {
    std::string sources;
    for (const auto& hash : hashes) {
        if (hash.kind == kind) {
            sources += ' ';
            sources += hash.source;
        }
    }
    // No hash of this kind leaves the directives untouched. No empty directive is added.
    if (sources.empty()) {
        return;
    }
    for (auto& directive : directives) {
        if (directive_name(directive) == name) {
            directive += sources;
            return;
        }
    }
    directives.push_back(std::string(name) + sources);
}

}  // namespace

// Example: "default-src 'self'; script-src 'self'" with one script hash H and one style hash K
// gives "default-src 'self'; script-src 'self' H; style-src K".
std::string policy_with_hashes(std::string_view policy, std::span<const PolicyHash> hashes) {
    std::vector<std::string> directives;
    while (!policy.empty()) {
        const auto end = policy.find(';');
        const auto directive = ascii::trim(policy.substr(0, end));
        if (!directive.empty()) {
            directives.emplace_back(directive);
        }
        policy = end == std::string_view::npos ? std::string_view{} : policy.substr(end + 1);
    }
    add_hashes(directives, "script-src", hashes, PolicyHash::Kind::Script);
    add_hashes(directives, "style-src", hashes, PolicyHash::Kind::Style);

    std::string joined;
    for (const auto& directive : directives) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += directive;
    }
    return joined;
}

}  // namespace vemmel
