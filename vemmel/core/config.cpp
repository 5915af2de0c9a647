/*
 * Turns window address text into a WindowUrl. Text that Url::parse accepts becomes External for
 * http or https and Scheme otherwise; rejected text is kept verbatim as an App path. external()
 * accepts only http or https, and to_string returns the app path or the URL's text.
 */
#include "vemmel/config.h"

namespace vemmel {

WindowUrl WindowUrl::from_text(std::string_view text) {
    auto parsed = Url::parse(text);
    if (!parsed.ok()) {
        WindowUrl page;
        page.kind = Kind::App;
        page.app_path = std::string(text);
        return page;
    }
    WindowUrl address;
    address.url = std::move(parsed).value();
    address.kind = address.url.scheme == "http" || address.url.scheme == "https" ? Kind::External
                                                                                 : Kind::Scheme;
    return address;
}

Result<WindowUrl> WindowUrl::external(std::string_view text) {
    VEMMEL_TRY_ASSIGN(auto parsed, Url::parse(text));
    if (parsed.scheme != "http" && parsed.scheme != "https") {
        return make_error("\"" + std::string(text) + "\" is not a web address");
    }
    WindowUrl address;
    address.kind = Kind::External;
    address.url = std::move(parsed);
    return address;
}

std::string WindowUrl::to_string() const {
    return kind == Kind::App ? app_path : url.to_string();
}

}  // namespace vemmel
