/*
 * Parses an absolute address into scheme, user, password, host, port, path, query and fragment,
 * and writes one back as text. Parsing trims surrounding blanks, refuses tabs and line breaks
 * inside, and cuts off the fragment, then the query. It reads an authority only after "//"; http
 * and https need one, and an empty path becomes "/" for them. A port equal to the scheme's default
 * is not stored, so to_string leaves it out.
 */
#include "vemmel/url.h"
#include "ascii.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vemmel {
namespace {

bool is_scheme_char(char c, bool first) {
    if (ascii::is_alpha(c)) {
        return true;
    }
    return !first && (ascii::is_digit(c) || c == '+' || c == '-' || c == '.');
}

bool is_special(std::string_view scheme) {
    return scheme == "http" || scheme == "https";
}

// A bracketed host needs something between the brackets, and what is inside them is not checked.
bool is_valid_host(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    // Bracketed IPv6 literals are kept as they are.
    if (host.front() == '[') {
        return host.back() == ']' && host.size() > 2;
    }
    return std::none_of(host.begin(), host.end(), [](unsigned char c) {
        return c <= ' ' || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' ||
               c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == 0x7f;
    });
}

Status parse_authority(std::string_view authority, Url& url) {
    // The last '@' ends the user part, and the first ':' before it splits user from password:
    // "a:b:c@h" gives user "a", password "b:c" and host "h".
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const auto userinfo = authority.substr(0, at);
        const auto colon = userinfo.find(':');
        url.username = std::string(userinfo.substr(0, colon));
        if (colon != std::string_view::npos) {
            url.password = std::string(userinfo.substr(colon + 1));
        }
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port_text;
    const auto closing_bracket = authority.rfind(']');
    // A ':' separates a port only when it comes after any ']': "[::1]:8080" gives host "[::1]" and
    // port 8080, while "[::1]" has no port.
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos &&
        (closing_bracket == std::string_view::npos || colon > closing_bracket)) {
        host = authority.substr(0, colon);
        port_text = authority.substr(colon + 1);
    }
    if (!is_valid_host(host)) {
        return make_error("invalid host in address");
    }
    url.host = ascii::to_lower(host);
    if (!port_text.empty()) {
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
        // The whole text must be digits up to 65535, so "80x" and "70000" fail. A bare trailing
        // ':' leaves no port.
        if (error != std::errc{} || end != port_text.data() + port_text.size() || value > 65535) {
            return make_error("invalid port in address");
        }
        if (default_port(url.scheme) != value) {
            url.port = static_cast<std::uint16_t>(value);
        }
    }
    return success();
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http") {
        return 80;
    }
    if (scheme == "https") {
        return 443;
    }
    return std::nullopt;
}

Result<Url> Url::parse(std::string_view text) {
    // Leading and trailing C0 controls and blanks are not part of an address.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return c == '\t' || c == '\n' || c == '\r'; })) {
        return make_error("address holds a control character");
    }

    // No ':', a ':' at the start, or a character that a scheme cannot hold before it all make the
    // text a relative address.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return make_error("relative address without a base");
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!is_scheme_char(text[i], i == 0)) {
            return make_error("relative address without a base");
        }
    }

    Url url;
    url.scheme = ascii::to_lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    // The fragment is cut first, so a '?' after '#' stays in the fragment.
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        VEMMEL_TRY(parse_authority(rest.substr(0, slash), url));
        url.has_authority = true;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    } else if (is_special(url.scheme)) {
        return make_error("web address without a host");
    }

    url.path = std::string(rest);
    if (url.path.empty() && is_special(url.scheme)) {
        url.path = "/";
    }
    return url;
}

std::string Url::to_string() const {
    std::string text = scheme + ":";
    if (has_authority) {
        text += "//";
        // A password without a user is written as ":pw@".
        if (!username.empty() || !password.empty()) {
            text += username;
            if (!password.empty()) {
                text += ":" + password;
            }
            text += "@";
        }
        text += host;
        if (port) {
            text += ":" + std::to_string(*port);
        }
    }
    text += path;
    if (query) {
        text += "?" + *query;
    }
    if (fragment) {
        text += "#" + *fragment;
    }
    return text;
}

}  // namespace vemmel
