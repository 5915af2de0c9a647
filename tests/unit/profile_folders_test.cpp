/*
 * Checks profile_folders, which chooses the data and cache folders for an identifier from a
 * ProfileEnvironment. It also checks prepare_private_folder and prepare_profile_folders, which
 * create those folders with their parents, owned by the current user and mode 0700. Failures come
 * back as errors whose text is matched exactly, and unkept_profile_line turns a profile_folders
 * error into one warning line. The PrivateFolder fixture gives each test its own temporary folder.
 */
#include "profile_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vemmel::detail {
namespace {

namespace fs = std::filesystem;

TEST(ProfileFolders, FollowTheXdgVariablesThenTheHomeFolderThenThePasswordDatabase) {
    struct Case {
        const char* what;
        // As the cases use them, the four strings are the XDG data folder, the XDG cache folder,
        // HOME, then the password database's home folder.
        ProfileEnvironment env;
        std::optional<ProfileFolders> expected;
        std::string refusal = {};  // when nothing is expected
    };
    // Relative values are ignored, trailing slashes collapse ("/c/" gives "/c/id"), and a root
    // home gives "/.local/share/id". HOME wins when absolute, with the password database's home as
    // fallback. With both XDG folders absolute no home is needed, but with only one the missing
    // home refuses the whole profile.
    const Case cases[] = {
        {"home alone",
         {"", "", "/home/a", "/home/b"},
         {{"/home/a/.local/share/id", "/home/a/.cache/id"}}},
        {"xdg variables", {"/d", "/c/", "/home/a", ""}, {{"/d/id", "/c/id"}}},
        {"relative xdg variables are ignored",
         {"d", "./c", "/home/a", ""},
         {{"/home/a/.local/share/id", "/home/a/.cache/id"}}},
        {"home unset", {"", "", "", "/home/b"}, {{"/home/b/.local/share/id", "/home/b/.cache/id"}}},
        {"home relative",
         {"", "", "a", "/home/b/"},
         {{"/home/b/.local/share/id", "/home/b/.cache/id"}}},
        {"home is the root", {"", "", "/", ""}, {{"/.local/share/id", "/.cache/id"}}},
        {"no home anywhere",
         {"", "", "", ""},
         std::nullopt,
         "HOME is not set and the password database names no home folder"},
        {"home relative, no account home",
         {"", "", "a", ""},
         std::nullopt,
         "HOME (a) is not an absolute path and the password database names no home folder"},
        {"no home, relative account home",
         {"", "", "", "home"},
         std::nullopt,
         "HOME is not set and the password database's home folder (home) is not an absolute "
         "path"},
        {"no home, one xdg variable",
         {"/d", "", "", ""},
         std::nullopt,
         "HOME is not set and the password database names no home folder"},
        {"no home, both xdg variables", {"/d", "/c", "", ""}, {{"/d/id", "/c/id"}}},
    };
    for (const auto& c : cases) {
        const auto folders = profile_folders(c.env, "id");
        ASSERT_EQ(folders.ok(), c.expected.has_value()) << c.what;
        if (folders.ok()) {
            EXPECT_EQ(folders->data, c.expected->data) << c.what;
            EXPECT_EQ(folders->cache, c.expected->cache) << c.what;
        } else {
            // Every refusal carries the fixed prefix before its reason.
            EXPECT_EQ(folders.error().text, "no private folder for it: " + c.refusal) << c.what;
        }
    }
}

class PrivateFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the X's in the buffer and creates the folder, so root takes the actual
        // name.
        std::string pattern = (fs::temp_directory_path() / "profile-folders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // Errors are ignored so teardown also works when a test made no "locked" folder.
        std::error_code ignored;
        fs::permissions(root / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    std::string path(const char* relative) const { return (root / relative).string(); }
    fs::path root;
};

TEST_F(PrivateFolder, IsMadeWithItsParentsForThisUserAlone) {
    ASSERT_TRUE(prepare_private_folder(path("a/b/id")).ok());
    struct stat status {};
    ASSERT_EQ(stat(path("a/b/id").c_str(), &status), 0);
    // Only the permission bits are compared, and the owner must be the effective user.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, geteuid());
    // A folder already there is kept.
    EXPECT_TRUE(prepare_private_folder(path("a/b/id")).ok());
    // Both profile folders are made, parents included.
    EXPECT_TRUE(prepare_profile_folders(path("data/id"), path("cache/id")).ok());
    EXPECT_TRUE(fs::is_directory(path("cache/id")));
}

TEST_F(PrivateFolder, IsRefusedWhereItCannotBeMadeOrIsNotAFolder) {
    // A regular file makes any path beneath it impossible (Not a directory), and the file itself
    // is not a folder.
    std::ofstream(path("file")) << "x";
    const std::pair<std::string, std::string> cases[] = {
        {path("file/id"), "the folder " + path("file/id") + " cannot be made: Not a directory"},
        {path("file"), path("file") + " is not a folder"},
    };
    for (const auto& [folder, error] : cases) {
        const auto status = prepare_private_folder(folder);
        ASSERT_FALSE(status.ok()) << folder;
        EXPECT_EQ(status.error().text, error);
    }
    // A profile is refused as a whole when either of its folders is.
    const auto status = prepare_profile_folders(path("data/id"), path("file/cache"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().text,
              "the folder " + path("file/cache") + " cannot be made: Not a directory");
}

TEST_F(PrivateFolder, IsRefusedWhenAnotherUserOwnsItOrItCannotBeWritten) {
    const auto folder = path("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string expected;
    if (geteuid() == 0) {
        // Root may write anything, but may hand a folder to someone else.
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        expected = "the folder " + folder + " belongs to another user";
    } else {
        // The folder stays owned by this user but loses its write bit, so only the write check
        // fails.
        ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
        expected = "the folder " + folder + " cannot be written: Permission denied";
    }
    // The folder already exists, so the refusal comes from the checks made on an existing folder.
    const auto status = prepare_private_folder(folder);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().text, expected);
}

TEST(ProfileFolders, WithoutAPrivateFolderSayOnOneLineThatNothingIsKept) {
    const auto folders = profile_folders({"", "", "", ""}, "id");
    ASSERT_FALSE(folders.ok());
    // The line ends with a newline and appends the full error text after a fixed sentence.
    const auto line = unkept_profile_line(folders.error());
    EXPECT_EQ(line,
              "Logins and other site data will not be kept after this run: no private folder "
              "for it: HOME is not set and the password database names no home folder\n");
}

}  // namespace
}  // namespace vemmel::detail
