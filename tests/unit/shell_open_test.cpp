#include "../../vemmel/core/plugins/shell_open.h"

#include <gtest/gtest.h>

namespace vemmel::plugins {
namespace {

TEST(ShellOpen, AcceptsWebMailAndTelephoneAddresses) {
    for (const std::string_view path :
         {"https://game.example/vost/", "http://game.example", "https://x1",
          "mailto:help@game.example", "tel:10086", "https://game.example/a b?c#d"}) {
        EXPECT_TRUE(validate_open_path(path).ok()) << path;
    }
}

TEST(ShellOpen, RefusesEverythingElseWithTheValidationText) {
    const std::string expected =
        "Scoped command argument at position 0 was found, but failed regex validation "
        R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
    for (const std::string_view path :
         {"/etc/passwd", "file:///etc/passwd", "xterm", "javascript:alert(1)", "", "https://",
          "https://x", "https:///x", "ftp://game.example/", " https://game.example/",
          "HTTPS://game.example/", "mailto:", "tel:+10086", "https://\nx"}) {
        auto status = validate_open_path(path);
        ASSERT_FALSE(status.ok()) << path;
        EXPECT_EQ(status.error().text, expected);
    }
}

}  // namespace
}  // namespace vemmel::plugins
