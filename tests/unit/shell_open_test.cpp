/*
 * Tests the shell plugin's open check. validate_open_path accepts a path only when it matches
 * open_pattern and otherwise returns one fixed refusal. matches_open_pattern is held to
 * std::regex's answers on a large generated set. open_setting_on decides from plugin settings
 * whether opening is enabled.
 */
#include "plugins/shell/shell_open.h"
#include "plugins/shell/shell_plugin.h"

// GCC 12 warns of a moved std::function inside std::regex's automaton as
// maybe uninitialised when sanitizers instrument it; the library is fine.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vemmel::plugins {
namespace {

using namespace std::string_literals;

// The exact refusal text every rejected path gets, ending with the pattern itself.
const std::string refusal =
    "Scoped command argument at position 0 was found, but failed regex validation "
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

TEST(ShellOpen, AcceptsAndRefusesAddressesAsThePatternDoes) {
    // Million-byte tails check that long input is answered like short input.
    const std::string long_tail(1'000'000, 'a');
    struct Case {
        std::string path;
        bool accepted;
    };
    const Case cases[] = {
        {"", false},
        {"https://game.example/vost/", true},
        {"http://game.example", true},
        {"mailto:help@game.example", true},
        {"tel:10086", true},
        {"https://game.example/a b?c#d", true},
        {"/etc/passwd", false},
        {"file:///etc/passwd", false},
        {"xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://game.example/", false},
        {" https://game.example/", false},
        // Schemes are matched as written.
        {"HTTPS://game.example/", false},
        {"Mailto:help@game.example", false},
        {"TEL:10086", false},
        // A word byte must follow the scheme, and one byte more must follow.
        {"https://", false},
        {"https://x", false},
        {"https:///x", false},
        {"mailto:", false},
        {"tel:+10086", false},
        {"tel:1", false},
        {"tel:12", true},
        {"https://_x", true},
        {"https://0/", true},
        {"https://Z.", true},
        {"https://-x", false},
        {"https://@x", false},
        {"https://`x", false},
        {"https://[x", false},
        {"https://{x", false},
        // \w is ASCII alone; `.` takes any byte but \n and \r.
        {"https://\xc3\xa9t\xc3\xa9", false},
        {"https://x\xc3\xa9", true},
        {"https://世界", false},
        {"https://x\u2028", true},
        {"https://x\u2029y", true},
        {"https://x\ny", false},
        {"https://x\ry", false},
        {"https://\nx", false},
        {"https://xy\n", true},
        {"https://x\0"s, true},
        {"\nhttps://x.y", false},
        {"https://" + std::string(30'000, 'a'), true},
        {"https://game.example/" + long_tail, true},
        {"tel:" + long_tail, true},
        {"https://\n" + long_tail, false},
        {"file:///" + long_tail, false},
    };
    for (const auto& c : cases) {
        // Only the first 40 bytes go into a failure message, keeping the long cases readable.
        const auto shown = c.path.substr(0, 40);
        auto status = validate_open_path(c.path);
        ASSERT_EQ(status.ok(), c.accepted) << shown;
        if (!c.accepted) {
            // The error text is the same whichever part of the pattern failed.
            EXPECT_EQ(status.error().text, refusal) << shown;
        }
    }
}

// Every short text built from beginnings near the schemes and a few bytes
// around the edges of \w and `.`, answered by std::regex itself (safe at
// these lengths) and by the matcher.
TEST(ShellOpen, AnswersAsStdRegexOnEveryShortText) {
    // The reference is built from the same open_pattern text with the ECMAScript grammar and used
    // with regex_search, so '^' anchors to the start of the whole text.
    const std::regex expression{std::string(open_pattern), std::regex::ECMAScript};
    const std::vector<std::string> beginnings = {
        "",          "m",       "mailto",   "mailto:", "Mailto:",    "tel",      "tel:",
        "TEL:",      "tel:/",   "http:/",   "http://", "https:",     "https:/",  "https://",
        "httpss://", "HTTP://", "hTtps://", " tel:",   "\nhttps://", "xhttps://"};
    // The s suffix keeps the leading NUL byte, where a plain C string would end. The 23 bytes sit
    // just inside and just outside the word and line-break classes, and include high bytes.
    const std::string edges = "\0\t\n\r /09:@AZ[^_`az{\x7f\x80\xe2\xff"s;
    std::vector<std::string> tails = {""};
    // Each pass extends every tail of the previous length, held between from and to, by each edge
    // byte. tails ends with 1 + 23 + 529 + 12167 = 12720 entries; with 20 beginnings that is
    // 254400 texts.
    for (std::size_t from = 0, length = 1; length <= 3; ++length) {
        const std::size_t to = tails.size();
        for (std::size_t i = from; i < to; ++i) {
            for (const char c : edges) {
                tails.push_back(tails[i] + c);
            }
        }
        from = to;
    }
    std::size_t differences = 0;
    for (const auto& beginning : beginnings) {
        for (const auto& tail : tails) {
            const auto text = beginning + tail;
            const bool expected = std::regex_search(text, expression);
            // Every difference is counted, but only the first ten are reported.
            if (matches_open_pattern(text) != expected && ++differences <= 10) {
                ADD_FAILURE() << "std::regex answers " << expected << " for "
                              << ::testing::PrintToString(text);
            }
        }
    }
    EXPECT_EQ(differences, 0u);
}

// Opening is on only for "true" or the exact pattern text. An absent setting, "false", an empty
// value or a different pattern leave it off.
TEST(ShellOpen, IsOnForTrueOrThePatternsOwnTextOnly) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"true", true}, {std::string(open_pattern), true},
        {"false", false},      {"", false},    {"^https://.+", false},
    };
    for (const auto& [setting, on] : cases) {
        // A fresh config per case keeps one setting from leaking into the next.
        ShellConfig config;
        if (setting) {
            config.plugin_settings["shell"]["open"] = *setting;
        }
        EXPECT_EQ(open_setting_on(config), on) << setting.value_or("(absent)");
    }
}

}  // namespace
}  // namespace vemmel::plugins
