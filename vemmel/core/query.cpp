/*
 * Finds an address's query and splits it into application/x-www-form-urlencoded name/value pairs.
 * Each name and value has '+' turned into a space, is then percent-decoded to raw bytes, and
 * finally has ill-formed UTF-8 replaced by U+FFFD, so every returned string is valid UTF-8.
 */
#include "vemmel/query.h"

#include <algorithm>

namespace vemmel {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string decode_form_component(std::string_view text) {
    // '+' becomes a space before percent-decoding, so an encoded "%2B" still comes out as a
    // literal '+'.
    std::string blanks(text);
    std::replace(blanks.begin(), blanks.end(), '+', ' ');
    return replace_invalid_utf8(percent_decode(blanks));
}

}  // namespace

std::optional<std::string_view> address_query(std::string_view address) {
    // The fragment is cut first, so a '?' after '#' does not count: "a#b?c" answers nothing,
    // "a?x#y" answers "x", and "a?" answers an empty query rather than nothing.
    const auto before_fragment = address.substr(0, address.find('#'));
    const auto question = before_fragment.find('?');
    if (question == std::string_view::npos) {
        return std::nullopt;
    }
    return before_fragment.substr(question + 1);
}

std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two hex digits of either case after it; otherwise it is copied as is, so
        // "%4" and "%zz" stay. Output is never rescanned, so "%2541" decodes to "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            decoded.push_back(
                static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t needed = 0;
        // lower and upper bound only the first continuation byte and are reset to 0x80–0xBF after
        // it. E0 needs A0 or more, ED allows at most 9F, F0 needs 90 or more, and F4 allows at
        // most 8F.
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead <= 0x7F) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            lower = lead == 0xE0 ? 0xA0 : 0x80;
            upper = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            lower = lead == 0xF0 ? 0x90 : 0x80;
            upper = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Leads C0, C1 and F5–FF, and stray continuation bytes 80–BF, each become one U+FFFD.
            out += replacement_character;
            ++i;
            continue;
        }
        // The sequence ends at the first byte out of range; that byte starts
        // afresh.
        std::size_t seen = 0;
        std::size_t next = i + 1;
        while (seen < needed && next < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[next]);
            if (byte < lower || byte > upper) {
                break;
            }
            lower = 0x80;
            upper = 0xBF;
            ++seen;
            ++next;
        }
        // A broken or cut-off sequence gives a single U+FFFD for the bytes read so far. Scanning
        // resumes at the offending byte, so E2 82 41 gives U+FFFD then "A", and E2 82 at the end
        // gives one U+FFFD.
        if (seen == needed) {
            out.append(bytes.substr(i, next - i));
        } else {
            out += replacement_character;
        }
        i = next;
    }
    return out;
}

std::vector<QueryPair> form_urlencoded_pairs(std::string_view query) {
    std::vector<QueryPair> pairs;
    // Empty pieces, from "&&" or a leading or trailing '&', are skipped. A piece without '=' sets
    // only the name, and only the first '=' splits, so "a=b=c" gives the value "b=c". "=v" gives
    // an empty name.
    while (true) {
        const auto amp = query.find('&');
        const auto piece = query.substr(0, amp);
        if (!piece.empty()) {
            const auto equals = piece.find('=');
            QueryPair pair;
            pair.name = decode_form_component(piece.substr(0, equals));
            if (equals != std::string_view::npos) {
                pair.value = decode_form_component(piece.substr(equals + 1));
            }
            pairs.push_back(std::move(pair));
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

}  // namespace vemmel
