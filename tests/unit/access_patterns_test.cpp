#include <gtest/gtest.h>

#include "grants.h"
#include "vemmel/patterns.h"

namespace vemmel {
namespace {

struct AddressCase {
    const char* address;
    bool accepted;
};

void expect_accepts(const UrlPattern& pattern, std::initializer_list<AddressCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(pattern.matches(std::string_view(c.address)), c.accepted)
            << pattern.text() << " with " << c.address;
    }
}

TEST(RemotePattern, AcceptsExactlyHttpsPagesOfTheGameHostOnItsDefaultPort) {
    const auto pattern =
        UrlPattern::compile(velstrand::remote_origin_pattern("game.example")).value();
    EXPECT_EQ(pattern.text(), "https://game.example/*");
    expect_accepts(pattern, {
                                {"https://game.example/vost/client/login.php", true},
                                {"https://game.example/", true},
                                {"https://game.example", true},
                                {"https://GAME.example/a", true},
                                {"https://game.example:443/a", true},
                                {"https://game.example/game.php?is_client=1&domain=s1", true},
                                {"https://game.example/a#top", true},
                                {"https://game.example/a?b#c", true},
                                {"https://game.example/a/b/c/d.html", true},
                                {"http://game.example/vost/client/login.php", false},
                                {"https://game.example:8443/", false},
                                {"https://game.example:444/", false},
                                {"https://user@game.example/", false},
                                {"https://user:secret@game.example/", false},
                                {"https://:secret@game.example/", false},
                                {"https://other.example/", false},
                                {"https://www.game.example/", false},
                                {"https://game.example.evil.example/", false},
                                {"https://evilgame.example/", false},
                                {"wss://game.example/", false},
                                {"vemmel://localhost/index.html", false},
                                {"not an address", false},
                                {"", false},
                            });
}

TEST(RemotePattern, AcceptsOnlyTheConfiguredPortWhenTheHostNamesOne) {
    const auto pattern =
        UrlPattern::compile(velstrand::remote_origin_pattern("localhost:47443")).value();
    expect_accepts(pattern, {
                                {"https://localhost:47443/vost/client/login.php", true},
                                {"https://localhost:47443/?x=1#y", true},
                                {"https://localhost/", false},
                                {"https://localhost:443/", false},
                                {"https://localhost:47444/", false},
                                {"http://localhost:47443/", false},
                                {"https://127.0.0.1:47443/", false},
                            });
}

TEST(RemotePattern, TreatsAnExplicitDefaultPortAsNone) {
    const auto pattern = UrlPattern::compile("https://game.example:443/*").value();
    expect_accepts(pattern, {{"https://game.example/", true}, {"https://game.example:8/", false}});
}

TEST(RemotePattern, KeepsAGivenPathQueryAndFragment) {
    expect_accepts(UrlPattern::compile("https://h.example/a/*").value(),
                   {{"https://h.example/a/b", true}, {"https://h.example/b", false}});
    expect_accepts(UrlPattern::compile("https://h.example/p?x=1").value(),
                   {{"https://h.example/p?x=1", true},
                    {"https://h.example/p?x=2", false},
                    {"https://h.example/p", false}});
    expect_accepts(UrlPattern::compile("https://h.example/p#f").value(),
                   {{"https://h.example/p#f", true}, {"https://h.example/p#g", false}});
}

TEST(RemotePattern, RefusesTextsItDoesNotUnderstand) {
    for (const auto* text :
         {"game.example/*", "://game.example/*", "https:///*", "https://user@game.example/*",
          "https://game.example:port/*", "https://game.example:99999/*", "https://game.example/:id",
          "https://game.example/(a|b)", "https://game.example/{a}"}) {
        EXPECT_FALSE(UrlPattern::compile(text).ok()) << text;
    }
}

struct LabelCase {
    const char* pattern;
    const char* label;
    bool matches;
};

TEST(LabelPattern, MatchesTheWholeLabel) {
    const LabelCase cases[] = {
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "main2", false},
        {"main", "xmain", false},
        {"main", "", false},
        {"", "", true},
        {"", "main", false},
        {"世界", "世界", true},
        {"世界", "世", false},
        {"世", "\xe4\xb8", false},
        {"\xff", "\xff", true},
        {"\xc3", "\xc3\xa9", false},
        {"*", "", true},
        {"*", "anything", true},
        {"main*", "main-2", true},
        {"*-view", "game-view", true},
        {"*-view", "game-views", false},
        {"m?in", "main", true},
        {"m?in", "min", false},
        {"m?n", "m世n", true},
        {"[mn]ain", "nain", true},
        {"[!m]ain", "main", false},
        {"[!m]ain", "rain", true},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"[]]", "]", true},
    };
    for (const auto& c : cases) {
        const auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.ok()) << c.pattern;
        EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " with " << c.label;
        EXPECT_EQ(pattern->text(), c.pattern);
    }
}

TEST(LabelPattern, RefusesMalformedPatterns) {
    for (const auto* text : {"[abc", "main\\", "[z-a]"}) {
        EXPECT_FALSE(GlobPattern::compile(text).ok()) << text;
    }
}

}  // namespace
}  // namespace vemmel
