/*
 * Sorts a page address into a local or a remote origin. An address that fails to parse, or lacks
 * the local scheme or an authority, is always remote.
 */
#include "vemmel/page_origin.h"

#include <algorithm>

#include "vemmel/local_origin.h"
#include "vemmel/url.h"

namespace vemmel {

PageOrigin classify_page(std::string_view address,
                         std::span<const std::string_view> registered_schemes) {
    const auto url = Url::parse(address);
    if (url.ok() && url->scheme == local_scheme && url->has_authority) {
        const std::string_view host = url->host;
        // With no dot, find returns npos and substr keeps the whole host, so a host of "app" is
        // its own first label.
        const std::string_view first_label = host.substr(0, host.find('.'));
        if (host == local_host || std::find(registered_schemes.begin(), registered_schemes.end(),
                                            first_label) != registered_schemes.end()) {
            return PageOrigin::local(std::string(address));
        }
    }
    return PageOrigin::remote(std::string(address));
}

}  // namespace vemmel
