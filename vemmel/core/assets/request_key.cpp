/*
 * Normalises a request address into the key the asset table is searched by. It checks the origin
 * when a scheme is present, strips the query and fragment, percent-decodes, and collapses repeated
 * separators.
 */
#include "request_key.h"
#include "ascii.h"

#include <algorithm>
#include <optional>

#include "vemmel/local_origin.h"
#include "vemmel/query.h"

namespace vemmel {
namespace {}  // namespace

Result<std::string> local_page_key(std::string_view address) {
    std::string_view path = address;
    const auto scheme_end = address.find("://");
    if (scheme_end != std::string_view::npos && scheme_end < address.find_first_of("/?#")) {
        const auto scheme = address.substr(0, scheme_end);
        auto rest = address.substr(scheme_end + 3);
        const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
        // Scheme and host are compared ignoring case, and the authority is everything up to the
        // next "/", "?" or "#".
        if (!ascii::equals_ignoring_case(scheme, local_scheme) ||
            !ascii::equals_ignoring_case(rest.substr(0, authority_end), local_host)) {
            return make_error("not an address of the local origin");
        }
        path = rest.substr(authority_end);
    }

    path = path.substr(0, std::min(path.find_first_of("?#"), path.size()));
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    // Decoding comes before the split. An encoded slash therefore becomes a separator like any
    // other.
    const std::string decoded = percent_decode(path);

    std::string key;
    key.reserve(decoded.size() + 1);
    std::size_t start = 0;
    // Empty parts are dropped. "/docs//guide/?tab=2" becomes "/docs//guide", and then the key
    // "/docs/guide".
    while (start <= decoded.size()) {
        const auto end = std::min(decoded.find('/', start), decoded.size());
        if (end > start) {
            key.push_back('/');
            key.append(decoded, start, end - start);
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/index.html") : key;
}

}  // namespace vemmel
