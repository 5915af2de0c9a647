/*
 * Checks the path plugin's string helpers: normalising, joining, resolving against a working
 * folder, splitting into folder, base name and extension, and testing for an absolute path. It
 * also checks resolve_directory, which maps a BaseDirectory number and a subpath to a folder taken
 * from an Environment. The table tests stream the input path after each expectation, so a failure
 * names its case.
 */
#include "plugins/path/path_commands.h"

#include <gtest/gtest.h>

namespace vemmel::plugins::paths {
namespace {

TEST(PathCommands, NormalizeResolvesDotsAndRepeatedSlashes) {
    // Empty normalises to "." and a trailing slash survives ("//a//b/" gives "/a/b/"). A ".."
    // above the root is dropped for absolute paths ("/../a" gives "/a") but kept for relative ones
    // ("../../a").
    const std::pair<std::string, std::string> cases[] = {
        {"", "."},
        {"/", "/"},
        {"a/./b/../c", "a/c"},
        {"//a//b/", "/a/b/"},
        {"../../a", "../../a"},
        {"/../a", "/a"},
        {"a/..", "."},
        {"./", "./"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(normalize(path), expected) << path;
    }
}

TEST(PathCommands, JoinAndResolveBuildOnePath) {
    EXPECT_EQ(join({"/a", "b", "../c"}), "/a/c");
    EXPECT_EQ(join({"", ""}), ".");
    // An absolute segment restarts the result, discarding "a" and the "/work" base, so "/b" then
    // "c/" gives "/b/c" without the trailing slash. Only an all-relative list lands under the
    // base, and an empty list yields the base itself.
    EXPECT_EQ(resolve({"a", "/b", "c/"}, "/work"), "/b/c");
    EXPECT_EQ(resolve({"a", "b"}, "/work"), "/work/a/b");
    EXPECT_EQ(resolve({}, "/work"), "/work");
}

TEST(PathCommands, SplitNamesLikeThePosixTools) {
    struct Case {
        std::string path, dir, base, ext;
    };
    // The trailing slash is ignored when splitting ("/a/b/" gives "/a" and "b"). A leading dot
    // alone is no extension (".profile" has ""), and only the last dot counts ("b.tar.gz" gives
    // ".gz").
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt", ".txt"},
        {"/a/b/", "/a", "b", ""},
        {"c", ".", "c", ""},
        {"/", "/", "", ""},
        {".profile", ".", ".profile", ""},
        {"a/b.tar.gz", "a", "b.tar.gz", ".gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dirname(c.path), c.dir) << c.path;
        EXPECT_EQ(basename(c.path), c.base) << c.path;
        EXPECT_EQ(extname(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(basename("/a/c.txt", ".txt"), "c");
    // The suffix is kept when it would be the whole base name.
    EXPECT_EQ(basename("/a/.txt", ".txt"), ".txt");
    EXPECT_TRUE(is_absolute("/x"));
    EXPECT_FALSE(is_absolute("x/y"));
}

TEST(PathCommands, ResolveDirectoryFollowsTheXdgFoldersAndTheIdentifier) {
    Environment env;
    env.home = "/home/p";
    env.identifier = "vost.example";
    env.xdg_data_home = "/data";
    EXPECT_EQ(*resolve_directory(static_cast<int>(BaseDirectory::AppData), "", env),
              "/data/vost.example");
    // Cache falls back to home/.cache with no identifier appended, and its subpath is normalised
    // ("x/../y" gives "y"). AppData, by contrast, appends the identifier to the XDG data folder.
    EXPECT_EQ(*resolve_directory(static_cast<int>(BaseDirectory::Cache), "x/../y", env),
              "/home/p/.cache/y");
    EXPECT_EQ(*resolve_directory(static_cast<int>(BaseDirectory::Home), "", env), "/home/p");
    // Numbers outside the enum (0, 99) are refused, and so is Runtime with this env.
    EXPECT_FALSE(resolve_directory(0, "", env).ok());
    EXPECT_FALSE(resolve_directory(99, "", env).ok());
    EXPECT_FALSE(resolve_directory(static_cast<int>(BaseDirectory::Runtime), "", env).ok());
}

}  // namespace
}  // namespace vemmel::plugins::paths
