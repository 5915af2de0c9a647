/*
 * Tests replace_all, which walks the text from the left, replaces each non-overlapping match and
 * never rescans what it inserted.
 */
#include "vemmel/text.h"

#include <gtest/gtest.h>

namespace vemmel {
namespace {

// "aaa" gives "ba" because matches do not overlap, and "abc" with b to bb gives "abbc" without
// looping. Matching is by bytes and case, and an empty pattern changes nothing.
TEST(ReplaceAll, ReplacesEveryOccurrenceOnceFromTheLeft) {
    struct Case {
        std::string text, pattern, replacement, expected;
    };
    const Case cases[] = {
        {"ss1s", "s", "", "1"},
        {"S3", "s", "", "S3"},
        {"https://h/vost/client/login.php", "client/login.php", "", "https://h/vost/"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "b", "bb", "abbc"},
        {"", "s", "", ""},
        {"text", "", "x", "text"},
        {"世界s世界", "s", "", "世界世界"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replace_all(c.text, c.pattern, c.replacement), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace vemmel
