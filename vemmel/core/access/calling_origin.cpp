#include "calling_origin.h"

#include "vemmel/url.h"

namespace vemmel::detail {

std::string serialised_origin(std::string_view address) {
    const auto url = Url::parse(address);
    if (!url.ok() || !url->has_authority || url->host.empty()) {
        return "null";
    }
    std::string origin = url->scheme + "://" + url->host;
    if (url->port) {
        origin += ":" + std::to_string(*url->port);
    }
    return origin;
}

PageOrigin calling_origin(std::string_view page_address, const std::optional<SendingFrame>& frame,
                          std::span<const std::string_view> registered_schemes) {
    if (!frame) {
        return classify_page(page_address, registered_schemes);
    }
    const auto page_origin = serialised_origin(page_address);
    if (page_origin != "null" && frame->origin == page_origin) {
        return classify_page(page_address, registered_schemes);
    }
    // Only a text that is an origin's own serialisation names one; "null"
    // and anything else the engine might report stand for no origin.
    const auto own_origin = serialised_origin(frame->origin);
    if (own_origin == "null" || own_origin != frame->origin) {
        return PageOrigin::opaque(frame->address);
    }
    return classify_page(frame->origin, registered_schemes);
}

}  // namespace vemmel::detail
