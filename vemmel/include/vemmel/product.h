#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;     // empty when there is none
    std::string build_metadata;  // empty when there is none

    // Accepts "MAJOR.MINOR.PATCH[-PRE][+BUILD]" without leading zeros.
    static Result<SemanticVersion> parse(std::string_view text);
    std::string to_string() const;

    bool operator==(const SemanticVersion&) const = default;
};

struct ProductInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string short_name;
};

}  // namespace vemmel
