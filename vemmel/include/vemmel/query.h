#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemmel {

// The query of an address: the text after the first "?" up to "#" or the
// end, not decoded; nothing when the address has none. A "?" inside the
// fragment does not start a query.
std::optional<std::string_view> address_query(std::string_view address);

struct QueryPair {
    std::string name;
    std::string value;

    bool operator==(const QueryPair&) const = default;
};

// Name and value pairs as the application/x-www-form-urlencoded parser reads
// them: split at "&" (empty pieces skipped) and at each piece's first "=",
// "+" read as a blank, percent escapes decoded, and byte sequences that are
// not UTF-8 replaced with U+FFFD.
std::vector<QueryPair> form_urlencoded_pairs(std::string_view query);

// Percent escapes decoded; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Valid UTF-8 kept as it is; each maximal invalid subpart becomes U+FFFD.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace vemmel
