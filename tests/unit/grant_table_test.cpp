/*
 * Checks the grant table built for a game host and the lookup that vemmel::resolve_access performs
 * over it. table() builds the table for "game.example" once, and count_of reads how many grants a
 * command has through vemmel::find_grants. The tests pin the table's size, order and totals, and
 * its layout of local and remote grants for window main. They also check that its command names
 * are the catalogue's default sets plus four more, and how resolve_access answers for origins,
 * windows, webviews, denials and commands. Small hand-built tables isolate the webview and denial
 * rules.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "config.h"
#include "grants.h"
#include "vemmel/permissions.h"

namespace velstrand {
namespace {

using vemmel::GrantOrigin;
using vemmel::PageOrigin;

const vemmel::GrantTable& table() {
    // value() stops the test if the build fails; the static keeps one table for every test.
    static const auto built = make_grant_table_for("game.example").value();
    return built;
}

std::size_t count_of(std::string_view name) {
    const auto* found = vemmel::find_grants(table().allowed, name);
    // find_grants gives null for an absent command, which counts as zero grants.
    return found == nullptr ? 0 : found->grants.size();
}

TEST(GrantTable, Holds107NamesAnd372GrantsInByteOrder) {
    const auto& allowed = table().allowed;
    ASSERT_EQ(allowed.size(), 107u);
    EXPECT_EQ(allowed.front().command, "plugin:app|name");
    EXPECT_EQ(allowed.back().command, "plugin:window|title");
    // Sorted by plain < on the command texts, which puts "plugin:app|name" first and
    // "plugin:window|title" last.
    EXPECT_TRUE(std::is_sorted(allowed.begin(), allowed.end(),
                               [](const auto& a, const auto& b) { return a.command < b.command; }));
    const auto grants = std::accumulate(
        allowed.begin(), allowed.end(), std::size_t{0},
        [](std::size_t sum, const auto& entry) { return sum + entry.grants.size(); });
    // That makes 372 grants over 107 names. Since every list is made of local/remote pairs (next
    // test), this is 186 pairs.
    EXPECT_EQ(grants, 372u);
    EXPECT_TRUE(table().denied.empty());
    EXPECT_TRUE(table().command_scopes.empty());
    EXPECT_TRUE(table().global_scopes.empty());
}

TEST(GrantTable, GivesEachCommandItsNumberOfPairs) {
    // Counts are grants, two per pair. For example "plugin:window|theme" with 6 has three local
    // and three remote grants, so a page of either kind resolves to 3 of them further down.
    // Commands outside the table count 0.
    const std::pair<const char*, std::size_t> cases[] = {
        {"plugin:window|theme", 6},
        {"plugin:window|set_title", 2},
        {"plugin:shell|open", 4},
        {"plugin:dialog|message", 2},
        {"plugin:app|version", 4},
        {"plugin:global-shortcut|register", 2},
        {"plugin:positioner|move_window", 2},
        {"plugin:window|set_size", 0},
        {"plugin:shell|execute", 0},
        {"plugin:global-shortcut|unregister_all", 0},
        {"plugin:app|app_hide", 0},
        {"plugin:webview|create_webview", 0},
        {"greet", 0},
    };
    for (const auto& [name, count] : cases) {
        EXPECT_EQ(count_of(name), count) << name;
    }
}

TEST(GrantTable, EveryListIsIdenticalLocalRemotePairsForWindowMain) {
    std::size_t remote = 0;
    for (const auto& [name, grants] : table().allowed) {
        // An odd count would break the pairing checked below.
        ASSERT_EQ(grants.size() % 2, 0u) << name;
        for (std::size_t i = 0; i < grants.size(); ++i) {
            const auto& grant = grants[i];
            // Even positions hold the local grant and odd positions hold its remote twin.
            EXPECT_EQ(grant.origin.kind,
                      i % 2 == 0 ? GrantOrigin::Kind::Local : GrantOrigin::Kind::Remote)
                << name;
            ASSERT_EQ(grant.windows.size(), 1u);
            EXPECT_EQ(grant.windows[0].text(), "main");
            EXPECT_TRUE(grant.webviews.empty());
            EXPECT_FALSE(grant.scope_key.has_value());
            if (grant.origin.kind == GrantOrigin::Kind::Remote) {
                ++remote;
                EXPECT_EQ(grant.origin.pattern->text(), "https://game.example/*");
            }
        }
    }
    // Half of the 372 grants.
    EXPECT_EQ(remote, 186u);
}

// The grants are the catalogue's default sets plus four single permissions.
TEST(GrantTable, GrantsExactlyTheDefaultSetsAndFourMoreCommands) {
    std::set<std::string> expected = {"plugin:window|set_title", "plugin:global-shortcut|register",
                                      "plugin:global-shortcut|unregister",
                                      "plugin:global-shortcut|is_registered"};
    const auto catalogue = vemmel::shell_permission_catalogue();
    for (const auto& [key, manifest] : catalogue.manifests()) {
        // Core plugins lose their five-character "core:" prefix, so they appear as
        // "plugin:<name>|<command>" like the others.
        const std::string plugin = key.starts_with("core:") ? key.substr(5) : key;
        for (const auto& member : manifest.default_set->members) {
            // at() throws if a default-set member names no permission in the manifest, which fails
            // the test.
            for (const auto& command : manifest.permissions.at(member).allowed_commands) {
                expected.insert(std::string("plugin:").append(plugin).append("|").append(command));
            }
        }
    }
    std::set<std::string> actual;
    for (const auto& [name, grants] : table().allowed) {
        actual.insert(std::string(name));
    }
    // Both are sets, so a command reached through several default sets counts once.
    EXPECT_EQ(actual, expected);
}

// grants is the expected number of resolved grants, and kind is the origin kind each of them must
// have. kind defaults to Remote because most cases come from remote pages.
struct AccessCase {
    const char* command;
    const char* window;
    PageOrigin origin;
    std::size_t grants;  // 0: nothing
    GrantOrigin::Kind kind = GrantOrigin::Kind::Remote;
};

TEST(ResolveAccess, AnswersTheGrantsThatCoverTheCallingPage) {
    const auto login = PageOrigin::remote("https://game.example/vost/client/login.php");
    const auto game =
        PageOrigin::remote("https://game.example/vost/game.php?is_client=1&domain=s9");
    const auto local = PageOrigin::local("vemmel://localhost/index.html");
    // Only https pages on game.example itself, with no port or user part, match the remote
    // pattern, and only a local page matches the local grants. Everything else resolves to
    // nothing: another scheme, port, user, host or subdomain, an opaque origin, another window,
    // any change of case or a trailing space in the command, and commands without grants.
    const AccessCase cases[] = {
        {"plugin:dialog|message", "main", login, 1},
        {"plugin:dialog|message", "main", game, 1},
        {"plugin:dialog|message", "main", local, 1, GrantOrigin::Kind::Local},
        {"plugin:window|theme", "main", login, 3},
        {"plugin:window|theme", "main", local, 3, GrantOrigin::Kind::Local},
        {"plugin:dialog|message", "main", PageOrigin::remote("http://game.example/"), 0},
        {"plugin:dialog|message", "main", PageOrigin::remote("https://game.example:8443/"), 0},
        {"plugin:dialog|message", "main", PageOrigin::remote("https://u@game.example/"), 0},
        {"plugin:dialog|message", "main", PageOrigin::remote("https://other.example/"), 0},
        {"plugin:dialog|message", "main", PageOrigin::remote("https://a.game.example/"), 0},
        {"plugin:dialog|message", "main", PageOrigin::remote("vemmel://localhost/"), 0},
        // An opaque origin matches no grant, whatever address it came from.
        {"plugin:dialog|message", "main", PageOrigin::opaque("https://game.example/vost/"), 0},
        {"plugin:dialog|message", "main", PageOrigin::opaque("vemmel://localhost/index.html"), 0},
        {"plugin:dialog|message", "other", login, 0},
        {"plugin:dialog|message", "other", local, 0},
        {"plugin:dialog|message", "Main", login, 0},
        {"plugin:Dialog|message", "main", login, 0},
        {"plugin:dialog|message ", "main", login, 0},
        {"plugin:window|set_size", "main", login, 0},
        {"plugin:window|set_size", "main", local, 0},
        {"plugin:shell|execute", "main", local, 0},
        {"greet", "main", local, 0},
    };
    for (const auto& c : cases) {
        // The window label is passed as both the window and the webview label.
        const auto grants =
            vemmel::resolve_access(table(), c.command, c.window, c.window, c.origin);
        // No match is nullopt, not an empty list.
        if (c.grants == 0) {
            EXPECT_FALSE(grants.has_value()) << c.command << " from " << c.origin.address;
            continue;
        }
        ASSERT_TRUE(grants.has_value()) << c.command << " from " << c.origin.address;
        EXPECT_EQ(grants->size(), c.grants) << c.command;
        for (const auto& grant : *grants) {
            EXPECT_EQ(grant.origin.kind, c.kind) << c.command;
        }
    }
}

TEST(ResolveAccess, MatchesWebViewPatternsBeforeWindowPatterns) {
    const vemmel::GlobPattern windows[] = {vemmel::GlobPattern::compile("main").value()};
    const vemmel::GlobPattern webviews[] = {vemmel::GlobPattern::compile("side-*").value()};
    const vemmel::CommandGrant grant{GrantOrigin::local(), windows, webviews, {}};
    const vemmel::GrantEntry entries[] = {{"plugin:x|y", {&grant, 1}}};
    vemmel::GrantTable custom;
    custom.allowed = entries;
    const auto local = PageOrigin::local();
    // Either pattern list is enough. "side-1" matches the webview pattern although window "other"
    // does not, and "main" matches the window pattern although webview "view" does not. A call
    // matching neither gets nothing.
    EXPECT_TRUE(vemmel::resolve_access(custom, "plugin:x|y", "other", "side-1", local));
    EXPECT_TRUE(vemmel::resolve_access(custom, "plugin:x|y", "main", "view", local));
    EXPECT_FALSE(vemmel::resolve_access(custom, "plugin:x|y", "other", "view", local));
}

TEST(ResolveAccess, ADenialThatCoversThePageWinsOverItsGrants) {
    const vemmel::GlobPattern any[] = {vemmel::GlobPattern::compile("*").value()};
    const vemmel::GlobPattern main[] = {vemmel::GlobPattern::compile("main").value()};
    // Two identical grants that cover any window, so an allowed call returns both of them, not
    // just the first.
    const vemmel::CommandGrant grants[] = {{GrantOrigin::local(), any, {}, {}},
                                           {GrantOrigin::local(), any, {}, {}}};
    const vemmel::CommandGrant denial{GrantOrigin::local(), main, {}, {}};
    const vemmel::GrantEntry allowed[] = {{"plugin:x|y", grants}, {"plugin:x|z", grants}};
    const vemmel::GrantEntry denied[] = {{"plugin:x|y", {&denial, 1}}};
    vemmel::GrantTable custom;
    custom.allowed = allowed;
    custom.denied = denied;
    const auto local = PageOrigin::local();
    // The denial covers window main for plugin:x|y, so the call fails even though both grants
    // cover it as well.
    EXPECT_FALSE(vemmel::resolve_access(custom, "plugin:x|y", "main", "main", local));
    // It covers neither another window nor another command.
    EXPECT_EQ(vemmel::resolve_access(custom, "plugin:x|y", "other", "other", local)->size(), 2u);
    EXPECT_EQ(vemmel::resolve_access(custom, "plugin:x|z", "main", "main", local)->size(), 2u);
}

TEST(ResolveAccess, SharesTheCompiledPatternsWithTheTable) {
    const auto grants =
        vemmel::resolve_access(table(), "plugin:shell|open", "main", "main",
                               PageOrigin::remote("https://game.example/vost/client/login.php"));
    ASSERT_TRUE(grants.has_value());
    // "plugin:shell|open" has four grants; a remote page gets its two remote ones, and their
    // pattern also matches another path on the host.
    ASSERT_EQ(grants->size(), 2u);
    EXPECT_TRUE((*grants)[0].origin.pattern->matches(std::string_view("https://game.example/x")));
}

TEST(GrantTable, IsBuiltForTheConfiguredGameHost) {
    const auto built = make_grant_table().value();
    // Index 1 is the first remote grant, since each list starts with a local one.
    const auto& remote = vemmel::find_grants(built.allowed, "plugin:dialog|message")->grants[1];
    EXPECT_EQ(remote.origin.pattern->text(), game_address("/*"));
}

}  // namespace
}  // namespace velstrand
