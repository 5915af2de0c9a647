// The lists that name page commands agree: the plug-ins' command tables, the
// shell's permission catalogue, the program's grants and the page scripts.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "config.h"
#include "grants.h"
#include "ipc/scripts.h"
#include "program_fixture.h"
#include "testing/running_loop.h"
#include "vemmel/permissions.h"

namespace velstrand {
namespace {

using testing::ProgramTest;

std::string answer_text(const std::optional<vemmel::PageAnswer>& answer) {
    if (!answer) {
        return "<no answer>";
    }
    return answer->ok() ? answer->value().dump() : "error: " + answer->error().text;
}

// The full names a page script sends: its "plugin:<name>|<command>" literals,
// and the calls `helper("command")` of a helper that it defines as
// `const helper = (name) => "plugin:<name>|" + name;`. Every "plugin:" of the
// script must be one of the two, so that a new way of naming commands makes
// the test fail instead of going unseen.
std::set<std::string> commands_sent_by(const std::string& script) {
    static const std::regex literal(R"re("plugin:([^"|]+)\|([^"|]+)")re");
    static const std::regex helper(R"re(const (\w+) = \((\w+)\) => "plugin:([^"|]+)\|" \+ \2;)re");
    std::set<std::string> sent;
    std::size_t understood = 0;
    for (std::sregex_iterator it(script.begin(), script.end(), literal), end; it != end; ++it) {
        sent.insert("plugin:" + (*it)[1].str() + "|" + (*it)[2].str());
        ++understood;
    }
    for (std::sregex_iterator it(script.begin(), script.end(), helper), end; it != end; ++it) {
        const std::regex call("\\b" + (*it)[1].str() + R"re(\("([^"]+)"\))re");
        for (std::sregex_iterator use(script.begin(), script.end(), call); use != end; ++use) {
            sent.insert("plugin:" + (*it)[3].str() + "|" + (*use)[1].str());
        }
        ++understood;
    }
    std::size_t mentions = 0;
    for (auto at = script.find("plugin:"); at != std::string::npos;
         at = script.find("plugin:", at + 1)) {
        ++mentions;
    }
    EXPECT_EQ(mentions, understood) << "a script names commands in a way this test cannot read";
    return sent;
}

class CommandTables : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The first game page registers the hot-key plug-in.
        load("https://game.example/vost/game.php?is_client=1&domain=s12");
        main().url = game_address("/vost/game.php?is_client=1&domain=s12");
    }

    // The full names of every table's commands, by plug-in name; the plug-ins
    // of the catalogue that have no table are there with none.
    std::map<std::string, std::set<std::string>> table_commands() {
        std::map<std::string, std::set<std::string>> tables;
        for (const auto& [key, manifest] : vemmel::shell_permission_catalogue().manifests()) {
            const auto found = vemmel::testing::plugin_commands(shell(), key);
            EXPECT_TRUE(found.has_value()) << key;
            if (!found) {
                continue;
            }
            auto& commands = tables[found->name];
            for (const auto command : found->table.value_or(std::vector<std::string_view>{})) {
                commands.insert("plugin:" + found->name + "|" + std::string(command));
            }
        }
        return tables;
    }
};

// Each plug-in runs only commands its manifest knows, names each once, and
// every command the program grants reaches a table, except those of the
// plug-ins without one, which pass the check and then run nothing.
TEST_F(CommandTables, AgreeWithTheCatalogueAndTheGrants) {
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
    for (const auto& [granted, list] : grants.allowed) {
        const std::string command(granted);
        if (handled.contains(command)) {
            continue;
        }
        // Granted but in no table: the page gets through the check to a
        // plug-in that does not know the command.
        const auto name = command.substr(command.find('|') + 1);
        EXPECT_EQ(answer_text(backend->invoke("main", command)),
                  "error: Command " + name + " not found")
            << command;
    }
}

// What the page scripts send reaches a table, or is one of the commands the
// scripts offer only to keep their namespace's shape, which no table holds
// and the grants refuse.
TEST_F(CommandTables, HoldEveryCommandThePageScriptsSend) {
    auto scripts = make_context().page_scripts;
    scripts.push_back(vemmel::detail::core_bridge_script);
    std::set<std::string> sent;
    for (const auto script : scripts) {
        sent.merge(commands_sent_by(std::string(script)));
    }
    // Notification's channel listing and listener removal, the shell's
    // programs and children.
    const std::set<std::string> refused = {
        "plugin:notification|channels", "plugin:notification|remove_listener",
        "plugin:shell|execute",         "plugin:shell|kill",
        "plugin:shell|spawn",           "plugin:shell|stdin_write"};
    const auto tables = table_commands();
    std::set<std::string> in_tables;
    for (const auto& [name, commands] : tables) {
        in_tables.insert(commands.begin(), commands.end());
    }
    for (const auto& command : sent) {
        if (refused.contains(command)) {
            EXPECT_FALSE(in_tables.contains(command)) << command;
            EXPECT_EQ(answer_text(backend->invoke("main", command)),
                      "error: Command " + command + " not allowed by ACL");
        } else {
            EXPECT_TRUE(in_tables.contains(command)) << command << " is sent but runs nowhere";
        }
    }
    for (const auto& command : refused) {
        EXPECT_TRUE(sent.contains(command)) << command << " is no longer sent";
    }

    // Not a fault, only worth knowing: the table commands no script sends.
    // Today global-shortcut's register_all, notification's batch,
    // check_permissions, list_channels, permission_state and show, and every
    // command of the built-in plug-ins, which serve the shell's own page-side
    // interface.
    std::string unused;
    for (const auto& [name, commands] : tables) {
        for (const auto& command : commands) {
            if (!sent.contains(command)) {
                unused += (unused.empty() ? "" : " ") + command;
            }
        }
    }
    RecordProperty("commands_no_page_script_sends", unused);
    std::cout << "table commands no page script sends: " << unused << "\n";
}

}  // namespace
}  // namespace velstrand
