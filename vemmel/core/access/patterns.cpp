/*
 * Compiles and matches two kinds of pattern. Glob patterns are decoded into code-point tokens
 * (literal, '?', '*', bracket class) and tested against a label. URL patterns are split into
 * scheme, host, port, path, query and fragment, and each part is compiled to bytes and '*'
 * wildcards. Both kinds share wildcard_match. Each compile returns either an error naming the
 * pattern or a value holding a shared Compiled, which matches and text only read.
 */
#include "vemmel/patterns.h"
#include "ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace vemmel {
namespace {

// Decodes one UTF-8 code point at `pos`; a byte that starts no valid
// sequence stands for itself, kept apart from real code points.
std::pair<std::uint32_t, std::size_t> next_code_point(std::string_view text, std::size_t pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    // Values from 0x110000 up lie above every Unicode code point, so a stray byte never equals a
    // decoded character; byte 0xFF becomes 0x1100FF.
    const std::uint32_t raw = 0x110000u + byte;
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (byte < 0x80) {
        return {byte, 1};
    } else if ((byte & 0xE0) == 0xC0) {
        length = 2;
        value = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
        value = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
        value = byte & 0x07;
    } else {
        return {raw, 1};
    }
    // A sequence cut off by the end of the text is never read past the end.
    if (pos + length > text.size()) {
        return {raw, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is consumed here, so the byte that broke the sequence is decoded
            // on its own next time.
            return {raw, 1};
        }
        // Six payload bits are added per continuation byte: C3 A9 gives 0x03, then (0x03 << 6) |
        // 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// Each step consumes at least one byte, so the loop always ends, and every byte lands in exactly
// one point.
std::vector<std::uint32_t> code_points(std::string_view text) {
    std::vector<std::uint32_t> points;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [point, length] = next_code_point(text, pos);
        points.push_back(point);
        pos += length;
    }
    return points;
}

// Matches `text` against a pattern of literal units and '*' wildcards, the
// classic way: remember the last star and retry from one unit further.
template <class Units, class Token, class MatchOne, class IsStar>
bool wildcard_match(const std::vector<Token>& pattern, const Units& text, MatchOne match_one,
                    IsStar is_star) {
    std::size_t p = 0;
    std::size_t t = 0;
    // SIZE_MAX marks that no star has been seen yet, so a mismatch fails at once.
    std::size_t star = SIZE_MAX;
    std::size_t star_text = 0;
    while (t < text.size()) {
        // The star test comes first, so match_one is never asked about a star token.
        if (p < pattern.size() && is_star(pattern[p])) {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && match_one(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star != SIZE_MAX) {
            // Backtrack: the last star swallows one more text unit and matching resumes just after
            // it. For "a*b" on "axb", 'x' fails against 'b', the star takes 'x', and 'b' then
            // matches.
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so an empty text matches an all-star pattern.
    while (p < pattern.size() && is_star(pattern[p])) {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

// ---------------------------------------------------------------- glob ----

struct GlobPattern::Compiled {
    enum class Kind { Literal, AnyOne, AnyRun, Class };
    // One token matches one code point of the label, except AnyRun, which matches any run of them.
    struct Token {
        Kind kind = Kind::Literal;
        std::uint32_t literal = 0;
        bool negated = false;
        // Inclusive low/high pairs; a single character is stored as low == high.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    };
    std::string text;
    std::vector<Token> tokens;
    // Nothing but literals: the common label pattern, matched without
    // decoding the whole label first.
    bool literal_only = true;
};

Result<GlobPattern> GlobPattern::compile(std::string_view text) {
    using Kind = Compiled::Kind;
    auto compiled = std::make_shared<Compiled>();
    compiled->text = std::string(text);
    const auto points = code_points(text);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Compiled::Token token;
        const auto point = points[i];
        if (point == '*') {
            // "**" means the same as "*" in a label, which has no separators.
            if (!compiled->tokens.empty() && compiled->tokens.back().kind == Kind::AnyRun) {
                continue;
            }
            token.kind = Kind::AnyRun;
        } else if (point == '?') {
            token.kind = Kind::AnyOne;
        } else if (point == '\\') {
            // An escape makes the next code point a literal whatever it is, so "\*" matches a
            // star.
            if (i + 1 == points.size()) {
                return make_error("invalid glob pattern `" + std::string(text) +
                                  "`: dangling escape");
            }
            token.literal = points[++i];
        } else if (point == '[') {
            token.kind = Kind::Class;
            std::size_t j = i + 1;
            // A '!' or '^' right after '[' negates the class.
            if (j < points.size() && (points[j] == '!' || points[j] == '^')) {
                token.negated = true;
                ++j;
            }
            bool closed = false;
            for (bool first = true; j < points.size(); first = false) {
                // A ']' that comes first (after any negation) is a member, so "[]a]" holds ']' and
                // 'a'.
                if (points[j] == ']' && !first) {
                    closed = true;
                    break;
                }
                std::uint32_t low = points[j];
                // A backslash inside a class takes the next point literally. If it is the
                // pattern's last point, it stays a member and the class is then reported unclosed.
                if (low == '\\' && j + 1 < points.size()) {
                    low = points[++j];
                }
                std::uint32_t high = low;
                // A range needs a high end other than ']', so "[a-]" holds 'a' and '-': ']'
                // follows the '-', no range forms, and both are added singly.
                if (j + 2 < points.size() && points[j + 1] == '-' && points[j + 2] != ']') {
                    high = points[j + 2];
                    j += 2;
                    // Ends are compared as code points, so "[z-a]" is an error.
                    if (high < low) {
                        return make_error("invalid glob pattern `" + std::string(text) +
                                          "`: reversed range");
                    }
                }
                token.ranges.emplace_back(low, high);
                ++j;
            }
            if (!closed) {
                return make_error("invalid glob pattern `" + std::string(text) +
                                  "`: unclosed character class");
            }
            // j is at the closing ']'; the loop's ++i then moves past it.
            i = j;
        } else {
            token.literal = point;
        }
        // The flag stays true only if every token is a literal; escaped characters count as
        // literals.
        compiled->literal_only = compiled->literal_only && token.kind == Kind::Literal;
        compiled->tokens.push_back(std::move(token));
    }
    return GlobPattern(std::move(compiled));
}

const std::string& GlobPattern::text() const {
    return compiled_->text;
}

bool GlobPattern::matches(std::string_view label) const {
    using Kind = Compiled::Kind;
    // Decodes the label only as far as needed, stopping at the first mismatch. The label must hold
    // exactly as many code points as there are tokens, so "ab" fails on "abc" because pos ends at
    // 2, not 3.
    if (compiled_->literal_only) {
        std::size_t pos = 0;
        for (const auto& token : compiled_->tokens) {
            // The label ran out before the pattern did.
            if (pos == label.size()) {
                return false;
            }
            const auto [point, length] = next_code_point(label, pos);
            if (point != token.literal) {
                return false;
            }
            pos += length;
        }
        return pos == label.size();
    }
    const auto points = code_points(label);
    return wildcard_match(
        compiled_->tokens, points,
        [](const Compiled::Token& token, std::uint32_t point) {
            switch (token.kind) {
                case Kind::Literal:
                    return token.literal == point;
                case Kind::AnyOne:
                    return true;
                case Kind::Class: {
                    const bool in = std::any_of(
                        token.ranges.begin(), token.ranges.end(), [&](const auto& range) {
                            return range.first <= point && point <= range.second;
                        });
                    // Negation flips the membership test: "[!a-c]" on 'b' finds it in range and so
                    // rejects it.
                    return in != token.negated;
                }
                case Kind::AnyRun:
                    // Unreachable for AnyRun, since wildcard_match checks is_star before calling
                    // this.
                    break;
            }
            return false;
        },
        [](const Compiled::Token& token) { return token.kind == Kind::AnyRun; });
}

// ----------------------------------------------------------------- url ----

namespace {

// One component: literal bytes and '*' wildcards (kept as -1).
using ComponentPattern = std::vector<int>;

// text is one component and pattern_text the whole pattern, used only in the error. Group, name
// and escape characters are refused, as are '+' and '?' right after a star; anywhere else they are
// literal bytes.
Result<ComponentPattern> compile_component(std::string_view text, std::string_view pattern_text) {
    ComponentPattern component;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool after_star = i > 0 && text[i - 1] == '*';
        if (c == ':' || c == '(' || c == ')' || c == '{' || c == '}' || c == '\\' ||
            (after_star && (c == '+' || c == '?'))) {
            return make_error("invalid URL pattern `" + std::string(pattern_text) +
                              "`: unsupported pattern syntax");
        }
        // Bytes are stored as 0–255, so none can be taken for the -1 star.
        component.push_back(c == '*' ? -1 : static_cast<unsigned char>(c));
    }
    return component;
}

bool component_matches(const ComponentPattern& pattern, std::string_view value) {
    // Bytes compare as unsigned char on both sides, matching how compile_component stored them.
    return wildcard_match(
        pattern, value, [](int unit, char c) { return unit == static_cast<unsigned char>(c); },
        [](int unit) { return unit < 0; });
}

// The port as the pattern sees it, written into `digits`; empty for none.
std::string_view port_text(std::optional<std::uint16_t> port, std::array<char, 8>& digits) {
    if (!port) {
        return {};
    }
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *port).ptr;
    return {digits.data(), static_cast<std::size_t>(end - digits.data())};
}

}  // namespace

// compile never fills username and password, so those stay empty patterns and match only empty
// values.
struct UrlPattern::Compiled {
    std::string text;
    ComponentPattern protocol;
    ComponentPattern username;
    ComponentPattern password;
    ComponentPattern hostname;
    ComponentPattern port;
    ComponentPattern pathname;
    ComponentPattern search;
    ComponentPattern hash;
};

Result<UrlPattern> UrlPattern::compile(std::string_view text) {
    auto fail = [&](std::string_view why) {
        return make_error("invalid URL pattern `" + std::string(text) + "`: " + std::string(why));
    };
    const auto separator = text.find("://");
    // A separator at position 0 means an empty scheme.
    if (separator == std::string_view::npos || separator == 0) {
        return fail("no scheme and host");
    }
    const std::string scheme = ascii::to_lower(text.substr(0, separator));
    if (!std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
                   c == '.';
        })) {
        return fail("invalid scheme");
    }
    std::string_view rest = text.substr(separator + 3);

    std::string_view hash;
    std::string_view search;
    if (const auto at = rest.find('#'); at != std::string_view::npos) {
        hash = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    if (const auto at = rest.find('?'); at != std::string_view::npos) {
        search = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    // The authority runs to the first '/', and the path keeps its leading slash.
    const auto slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    std::string_view path =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    if (authority.find('@') != std::string_view::npos) {
        return fail("user names and passwords are not supported");
    }
    std::string_view host = authority;
    std::string_view port;
    // A port is looked for only after the last ']', so colons inside brackets are not taken as a
    // port separator.
    const auto bracket = authority.rfind(']');
    if (const auto colon = authority.rfind(':');
        colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty() ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return fail("invalid port");
        }
    }
    if (host.empty()) {
        return fail("no host");
    }
    std::string port_text(port);
    // Leading zeros are stripped, keeping one digit: "0080" becomes "80", "000" becomes "0".
    while (port_text.size() > 1 && port_text.front() == '0') {
        port_text.erase(0, 1);
    }
    if (!port_text.empty()) {
        // Because || short-circuits, stoul only ever sees at most five digits and cannot run out
        // of range.
        if (port_text.size() > 5 || std::stoul(port_text) > 65535) {
            return fail("invalid port");
        }
        // A port equal to the scheme's default is dropped, so the pattern then accepts only URLs
        // whose parsed port is absent.
        if (default_port(scheme) == std::stoul(port_text)) {
            port_text.clear();
        }
    }

    // The widening: an empty query or fragment and an empty or bare path
    // accept anything.
    if (path.empty() || path == "/") {
        // The port is not widened: a pattern without a port rejects any URL that carries one.
        path = "*";
    }
    if (search.empty()) {
        search = "*";
    }
    if (hash.empty()) {
        hash = "*";
    }

    auto compiled = std::make_shared<Compiled>();
    compiled->text = std::string(text);
    // The scheme and host are lower-cased; the path, query and fragment keep their case.
    const std::string host_text = ascii::to_lower(host);
    struct Part {
        ComponentPattern* target;
        std::string_view text;
    };
    for (const Part& part :
         {Part{&compiled->protocol, scheme}, Part{&compiled->hostname, host_text},
          Part{&compiled->port, port_text}, Part{&compiled->pathname, path},
          Part{&compiled->search, search}, Part{&compiled->hash, hash}}) {
        // The first component that fails to compile ends the compile with its error.
        auto component = compile_component(part.text, text);
        if (!component.ok()) {
            return component.error();
        }
        *part.target = std::move(component).value();
    }
    return UrlPattern(std::move(compiled));
}

const std::string& UrlPattern::text() const {
    return compiled_->text;
}

bool UrlPattern::matches(const Url& url) const {
    const auto& c = *compiled_;
    // The buffer lives for the whole expression, so the view port_text returns stays valid while
    // it is compared.
    std::array<char, 8> port_digits{};
    // Every component must match, and the first mismatch ends the test. A missing query or
    // fragment is compared as empty, which the widened "*" accepts and any non-empty pattern
    // rejects.
    return component_matches(c.protocol, url.scheme) &&
           component_matches(c.username, url.username) &&
           component_matches(c.password, url.password) && component_matches(c.hostname, url.host) &&
           component_matches(c.port, port_text(url.port, port_digits)) &&
           component_matches(c.pathname, url.path) &&
           component_matches(c.search, url.query.value_or("")) &&
           component_matches(c.hash, url.fragment.value_or(""));
}

bool UrlPattern::matches(std::string_view address) const {
    const auto url = Url::parse(address);
    // An address that fails to parse never matches.
    return url.ok() && matches(*url);
}

}  // namespace vemmel
