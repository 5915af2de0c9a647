/*
 * Checks SemanticVersion::parse on major.minor.patch text with optional '-' prerelease and '+'
 * build parts, and what it refuses.
 */
#include <gtest/gtest.h>

#include "vemmel/product.h"

namespace vemmel {
namespace {

TEST(SemanticVersion, ParsesMajorMinorPatchWithOptionalParts) {
    auto plain = SemanticVersion::parse("1.2.5");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, (SemanticVersion{1, 2, 5, "", ""}));

    auto full = SemanticVersion::parse("10.0.3-rc.1+build.7");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(*full, (SemanticVersion{10, 0, 3, "rc.1", "build.7"}));
    // to_string rebuilds the same text from the parsed parts.
    EXPECT_EQ(full->to_string(), "10.0.3-rc.1+build.7");
}

TEST(SemanticVersion, RefusesMalformedText) {
    // Refused: missing or extra numbers, a leading zero, an empty prerelease, build or dotted
    // part, a sign, letters, and a number too long to fit.
    for (const std::string text : {"", "1", "1.2", "1.2.", "01.2.5", "1.2.5.6", "a.b.c", "1.2.5-",
                                   "1.2.5+", "1.2.5-a..b", "-1.2.5", "1.2.99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SemanticVersion::parse(text).ok());
    }
}

}  // namespace
}  // namespace vemmel
