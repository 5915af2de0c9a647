#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

// An absolute address, split into its components. Scheme and host are kept in
// lower case; a port equal to the scheme's default is dropped, so two texts
// that name the same place compare equal component by component.
struct Url {
    std::string scheme;
    std::string username;
    std::string password;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;     // text after "?", undecoded
    std::optional<std::string> fragment;  // text after "#", undecoded
    bool has_authority = false;

    static Result<Url> parse(std::string_view text);

    // The standard text form of the address.
    std::string to_string() const;

    bool operator==(const Url&) const = default;
};

// The port a scheme uses when the address names none.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace vemmel
