/*
 * Table tests for two query helpers. address_query cuts the raw query out of an address string
 * without parsing it as a URL. form_urlencoded_pairs splits a query into ordered name and value
 * pairs the way a form parser decodes them.
 */
#include "vemmel/query.h"

#include <gtest/gtest.h>

namespace vemmel {
namespace {

// The query starts after the first '?' and runs to the first '#', with escapes left as written. A
// '?' that appears only after '#' gives nullopt, while a bare trailing '?' gives an empty query.
TEST(AddressQuery, IsTheUndecodedTextBetweenTheQuestionMarkAndTheFragment) {
    const struct {
        std::string_view address;
        std::optional<std::string_view> query;
    } cases[] = {
        {"https://h.example/game.php?a=1&is_client=1&domain=s12", "a=1&is_client=1&domain=s12"},
        {"https://h.example/p?is_client=%31#top", "is_client=%31"},
        {"https://h.example/p?a=1?b=2", "a=1?b=2"},
        {"https://h.example/p?", ""},
        {"https://h.example/p", std::nullopt},
        {"https://h.example/p#x?is_client=1", std::nullopt},
        {"https://h.example/p?a#is_client=1", "a"},
        // Addresses an address parser refuses still have a query.
        {"not an address?x=1", "x=1"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(address_query(c.address), c.query);
    }
}

// Empty segments vanish, a name without '=' gets an empty value, and only the first '=' splits.
// '+' becomes a space but %2B stays '+', and broken escapes stay literal. Invalid UTF-8 becomes
// U+FFFD: one for a cut-off sequence such as %E2%82, but one per byte for a surrogate, an overlong
// form or a code point above the range, so %F4%90%80%80 yields four.
TEST(FormUrlencodedPairs, DecodeAsTheFormParserDoes) {
    const struct {
        std::string_view query;
        std::vector<QueryPair> pairs;
    } cases[] = {
        {"a=1&domain=s12", {{"a", "1"}, {"domain", "s12"}}},
        {"&&a=1&&", {{"a", "1"}}},
        {"", {}},
        {"flag", {{"flag", ""}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"=v", {{"", "v"}}},
        {"dom%61in=s7", {{"domain", "s7"}}},
        {"domain=s+1", {{"domain", "s 1"}}},
        {"a%2Bb=c%2bd", {{"a+b", "c+d"}}},
        {"p=%zz&q=%4&r=%", {{"p", "%zz"}, {"q", "%4"}, {"r", "%"}}},
        {"n=%E5%8F%8C%E7%BA%BF", {{"n", "双线"}}},
        {"n=%FF", {{"n", "\xEF\xBF\xBD"}}},
        {"n=%C3", {{"n", "\xEF\xBF\xBD"}}},
        {"n=%C3x", {{"n", "\xEF\xBF\xBDx"}}},
        {"n=%E2%82", {{"n", "\xEF\xBF\xBD"}}},
        {"n=%ED%A0%80", {{"n", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        {"n=%C0%AF", {{"n", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        {"n=%F0%9F%98%80", {{"n", "\xF0\x9F\x98\x80"}}},
        {"n=%F4%90%80%80", {{"n", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        {"domain=s5&domain=s6", {{"domain", "s5"}, {"domain", "s6"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(form_urlencoded_pairs(c.query), c.pairs);
    }
}

}  // namespace
}  // namespace vemmel
