#include "vemmel/url.h"

#include <gtest/gtest.h>

namespace vemmel {
namespace {

struct ParseCase {
    std::string text;
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

TEST(Url, SplitsAnAbsoluteAddressIntoItsComponents) {
    const ParseCase cases[] = {
        {"https://game.example/vost/client/login.php", "https", "game.example", std::nullopt,
         "/vost/client/login.php", std::nullopt, std::nullopt},
        {"HTTPS://Game.Example:443/a?b=1#c", "https", "game.example", std::nullopt, "/a", "b=1",
         "c"},
        {"https://localhost:8443", "https", "localhost", 8443, "/", std::nullopt, std::nullopt},
        {"http://h.example:80/?", "http", "h.example", std::nullopt, "/", "", std::nullopt},
        {"https://h.example/p#x?y", "https", "h.example", std::nullopt, "/p", std::nullopt, "x?y"},
        {"vemmel://localhost/index.html", "vemmel", "localhost", std::nullopt, "/index.html",
         std::nullopt, std::nullopt},
        {"https://[::1]:9/", "https", "[::1]", 9, "/", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.ok()) << url.error().text;
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->path, c.path);
        EXPECT_EQ(url->query, c.query);
        EXPECT_EQ(url->fragment, c.fragment);
    }
}

TEST(Url, KeepsUserNameAndPassword) {
    auto url = Url::parse("https://user:secret@game.example/");
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->username, "user");
    EXPECT_EQ(url->password, "secret");
    EXPECT_EQ(url->host, "game.example");
}

TEST(Url, RefusesTextThatIsNoAbsoluteAddress) {
    for (const std::string text :
         {"", "index.html", "/vost/login.php", "1http://x", "https://", "https:no-host",
          "https://h.example:99999/", "https://h.example:x/", "https://a b/",
          "https://h\n.example/"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(text).ok());
    }
}

TEST(Url, WritesItsStandardTextForm) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://game.example/vost/client/login.php",
         "https://game.example/vost/client/login.php"},
        {"https://Game.Example", "https://game.example/"},
        {"https://game.example:443/x", "https://game.example/x"},
        {"https://localhost:8443/a?b#c", "https://localhost:8443/a?b#c"},
        {"https://u:p@h.example/", "https://u:p@h.example/"},
    };
    for (const auto& [text, expected] : cases) {
        auto url = Url::parse(text);
        ASSERT_TRUE(url.ok()) << text;
        EXPECT_EQ(url->to_string(), expected);
    }
}

}  // namespace
}  // namespace vemmel
