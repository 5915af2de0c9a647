// The three lists that name page commands agree: the plug-ins' command
// tables, the shell's permission catalogue and the program's grants.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "grants.h"
#include "program_fixture.h"
#include "vemmel/permissions.h"

namespace velstrand {
namespace {

using testing::ProgramTest;

using CommandTables = ProgramTest;

// Each plug-in runs only commands its manifest knows, names each once, and
// every command the program grants reaches a table; the plug-ins without a
// table are the built-in ones whose commands are granted but not built.
TEST_F(CommandTables, AgreeWithTheCatalogueAndTheGrants) {
    // The first game page registers the hot-key plug-in.
    load("https://game.example/vost/game.php?is_client=1&domain=s12");
    const auto catalogue = vemmel::shell_permission_catalogue();
    const auto grants = make_grant_table_for("game.example").value();
    std::set<std::string> handled;
    std::set<std::string> without_table;
    for (const auto& [key, manifest] : catalogue.manifests()) {
        const auto found = vemmel::testing::plugin_commands(shell(), key);
        ASSERT_TRUE(found.has_value()) << key;
        const std::string& name = found->name;
        const auto& table = found->table;
        if (!table) {
            without_table.insert(name);
            continue;
        }
        std::set<std::string> known;
        for (const auto& [identifier, permission] : manifest.permissions) {
            known.insert(permission.allowed_commands.begin(), permission.allowed_commands.end());
        }
        for (const auto command : *table) {
            EXPECT_TRUE(known.contains(std::string(command))) << key << " runs " << command;
            EXPECT_TRUE(handled.insert("plugin:" + name + "|" + std::string(command)).second)
                << key << " names " << command << " twice";
        }
    }
    EXPECT_EQ(without_table, (std::set<std::string>{"image", "menu", "resources", "tray"}));
    for (const auto& [command, list] : grants.allowed) {
        const auto plugin_name = command.substr(7, command.find('|') - 7);
        if (!without_table.contains(plugin_name)) {
            EXPECT_TRUE(handled.contains(command)) << command << " is granted but runs nowhere";
        }
    }
}

}  // namespace
}  // namespace velstrand
