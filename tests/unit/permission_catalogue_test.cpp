/*
 * Checks the catalogue built by shell_permission_catalogue: fourteen manifests keyed by plugin
 * name, each permission an allow- or deny- entry formed from one command, and each manifest's
 * "default" set made only of allow- members. Only the shell manifest carries a global scope
 * schema. catalogue() builds the value once for every test, and manifest() looks one up by key.
 * The exact counts and texts act as a snapshot, so any change to the built catalogue fails here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vemmel/permissions.h"

namespace vemmel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The function-local static is built on first use and shared by later tests. It is const, so a
// test that changes a catalogue builds its own copy.
const PermissionCatalogue& catalogue() {
    static const auto built = shell_permission_catalogue();
    return built;
}

// Precondition: key must be present, because the iterator from find() is dereferenced unchecked.
const PermissionManifest& manifest(std::string_view key) {
    return catalogue().manifests().find(key)->second;
}

TEST(PermissionCatalogue, HoldsTheFourteenManifestsInKeyOrder) {
    std::vector<std::string> keys;
    // Iteration runs in ascending key order, which puts the "core:" keys before the plugin names.
    for (const auto& [key, manifest] : catalogue().manifests()) {
        keys.push_back(key);
    }
    EXPECT_THAT(keys,
                ElementsAre("core:app", "core:event", "core:image", "core:menu", "core:path",
                            "core:resources", "core:tray", "core:webview", "core:window", "dialog",
                            "global-shortcut", "notification", "positioner", "shell"));
    EXPECT_FALSE(catalogue().has_manifest(app_manifest_key));
    // Lookup needs the full key, so "window" misses while "core:window" hits.
    EXPECT_FALSE(catalogue().has_manifest("window"));
    EXPECT_TRUE(catalogue().has_manifest("core:window"));
}

TEST(PermissionCatalogue, CountsCommandsPermissionsAndDefaultMembers) {
    // Each row gives a key, its permission count and its default member count. Permission counts
    // are even because each command yields an allow and a deny entry, for example core:app has 12
    // from 6 commands. The totals checked after the loop, 332 and 103, also fail if a row is
    // dropped from this table.
    const std::tuple<const char*, std::size_t, std::size_t> cases[] = {
        {"core:app", 12, 3},   {"core:event", 8, 4},       {"core:image", 10, 5},
        {"core:menu", 44, 22}, {"core:path", 16, 8},       {"core:resources", 2, 1},
        {"core:tray", 22, 11}, {"core:webview", 24, 3},    {"core:window", 130, 23},
        {"dialog", 10, 5},     {"global-shortcut", 10, 0}, {"notification", 32, 16},
        {"positioner", 2, 1},  {"shell", 10, 1},
    };
    std::size_t permissions = 0;
    std::size_t members = 0;
    for (const auto& [key, permission_count, member_count] : cases) {
        const auto& m = manifest(key);
        EXPECT_EQ(m.permissions.size(), permission_count) << key;
        ASSERT_TRUE(m.default_set.has_value()) << key;
        EXPECT_EQ(m.default_set->identifier, "default");
        EXPECT_EQ(m.default_set->members.size(), member_count) << key;
        // No manifest has a named set besides the default one, and only "shell" has a scope
        // schema.
        EXPECT_TRUE(m.permission_sets.empty()) << key;
        EXPECT_EQ(m.global_scope_schema.has_value(), std::string_view(key) == "shell") << key;
        permissions += m.permissions.size();
        members += m.default_set->members.size();
    }
    EXPECT_EQ(permissions, 332u);
    EXPECT_EQ(members, 103u);
}

TEST(PermissionCatalogue, FormsEveryPermissionFromItsCommand) {
    for (const auto& [key, m] : catalogue().manifests()) {
        for (const auto& [identifier, permission] : m.permissions) {
            EXPECT_EQ(permission.identifier, identifier);
            // The prefix selects which command list holds the single command. For example, command
            // "emit_to" gives "deny-emit-to" (underscores hyphenated), denied_commands
            // {"emit_to"}, and a description keeping the underscore form.
            const bool allow = identifier.starts_with("allow-");
            const auto& named = allow ? permission.allowed_commands : permission.denied_commands;
            const auto& other = allow ? permission.denied_commands : permission.allowed_commands;
            ASSERT_EQ(named.size(), 1u) << identifier;
            EXPECT_THAT(other, IsEmpty());
            std::string hyphenated = named[0];
            std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
            EXPECT_EQ(identifier, (allow ? "allow-" : "deny-") + hyphenated);
            EXPECT_EQ(permission.description, (allow ? "Enables the " : "Denies the ") + named[0] +
                                                  " command without any pre-configured scope.");
            // No generated permission carries a scope, platform list or version.
            EXPECT_FALSE(permission.scope_allow || permission.scope_deny || permission.platforms ||
                         permission.version);
        }
        // Each default member must name an existing allow- permission in the same manifest.
        for (const auto& member : m.default_set->members) {
            ASSERT_TRUE(m.permissions.contains(member)) << key << " " << member;
            EXPECT_TRUE(member.starts_with("allow-"));
        }
    }
}

TEST(PermissionCatalogue, KeepsTheNamedEdgeCases) {
    const auto& window = manifest("core:window").permissions;
    // The map is ordered, so first and last are the alphabetical extremes.
    EXPECT_EQ(window.begin()->first, "allow-available-monitors");
    EXPECT_EQ(window.rbegin()->first, "deny-unminimize");
    std::vector<std::string> resources;
    for (const auto& [identifier, p] : manifest("core:resources").permissions) {
        resources.push_back(identifier);
    }
    EXPECT_THAT(resources, ElementsAre("allow-close", "deny-close"));

    const auto& menu = manifest("core:menu").permissions;
    EXPECT_THAT(menu.at("allow-set-as-help-menu-for-nsapp").allowed_commands,
                ElementsAre("set_as_help_menu_for_nsapp"));
    // The deny variant lists its command only under denied_commands.
    EXPECT_THAT(menu.at("deny-set-as-help-menu-for-nsapp").allowed_commands, IsEmpty());
    EXPECT_THAT(menu.at("deny-set-as-help-menu-for-nsapp").denied_commands,
                ElementsAre("set_as_help_menu_for_nsapp"));
    EXPECT_EQ(manifest("core:event").permissions.at("deny-emit-to").description,
              "Denies the emit_to command without any pre-configured scope.");
    // "allow-open" exists in both dialog and shell; identifiers are scoped per manifest.
    EXPECT_THAT(manifest("dialog").permissions.at("allow-open").allowed_commands,
                ElementsAre("open"));
    EXPECT_THAT(manifest("shell").permissions.at("allow-open").allowed_commands,
                ElementsAre("open"));
    EXPECT_THAT(manifest("global-shortcut").default_set->members, IsEmpty());
    // Default members keep their declared order rather than sorted order.
    EXPECT_THAT(manifest("core:app").default_set->members,
                ElementsAre("allow-version", "allow-name", "allow-vemmel-version"));
    EXPECT_THAT(manifest("core:webview").default_set->members,
                ElementsAre("allow-webview-position", "allow-webview-size",
                            "allow-internal-toggle-devtools"));
    EXPECT_EQ(manifest("core:window").default_set->members.back(),
              "allow-internal-toggle-maximize");
}

TEST(PermissionCatalogue, CarriesTheDefaultSetDescriptions) {
    EXPECT_EQ(manifest("core:tray").default_set->description,
              "Default permissions for the plugin.");
    EXPECT_EQ(manifest("positioner").default_set->description, "Allows the move_window command");
    // Descriptions are kept verbatim, trailing newlines included: three here, two for
    // notification.
    EXPECT_EQ(manifest("dialog").default_set->description,
              "This permission set configures the types of dialogs\n"
              "available from the dialog plugin.\n\n#### Granted Permissions\n\n"
              "All dialog types are enabled.\n\n\n");
    EXPECT_EQ(manifest("notification").default_set->description,
              "This permission set configures which\n"
              "notification features are by default exposed.\n\n#### Granted Permissions\n\n"
              "It allows all notification related features.\n\n");
    EXPECT_EQ(manifest("global-shortcut").default_set->description,
              "No features are enabled by default, as we believe\n"
              "the shortcuts can be inherently dangerous and it is\n"
              "application specific if specific shortcuts should be\n"
              "registered or unregistered.\n");
    const auto& shell = manifest("shell").default_set->description;
    EXPECT_TRUE(
        shell.starts_with("This permission set configures which\n"
                          "shell functionality is exposed by default.\n\n"
                          "#### Granted Permissions\n\n"));
    // The shell text is checked by shape (newline count, ending, key words) rather than in full.
    EXPECT_EQ(std::count(shell.begin(), shell.end(), '\n'), 8);
    EXPECT_TRUE(shell.ends_with("\n"));
    for (const auto* word : {"`open`", "`http(s)://`", "`tel:`", "`mailto:`"}) {
        EXPECT_NE(shell.find(word), std::string::npos) << word;
    }
}

TEST(PermissionCatalogue, DescribesTheShellScopeEntry) {
    // at() on nlohmann::json throws on a missing key, which fails the test instead of reading
    // garbage.
    const auto& schema = *manifest("shell").global_scope_schema;
    EXPECT_EQ(schema.at("$schema"), "http://json-schema.org/draft-07/schema#");
    EXPECT_EQ(schema.at("title"), "Entry");
    EXPECT_EQ(schema.at("description"), "A command allowed to be executed by the webview API.");
    EXPECT_EQ(schema.at("required"), nlohmann::json({"args", "cmd", "name", "sidecar"}));
    EXPECT_EQ(schema.at("properties").at("sidecar").at("type"), "boolean");
    EXPECT_EQ(schema.at("properties").at("args").at("allOf")[0].at("$ref"),
              "#/definitions/ShellAllowedArgs");
    // The second anyOf alternative of ShellAllowedArg requires a validator, defaults raw to false
    // and forbids other properties.
    const auto& arg = schema.at("definitions").at("ShellAllowedArg").at("anyOf")[1];
    EXPECT_EQ(arg.at("required"), nlohmann::json({"validator"}));
    EXPECT_EQ(arg.at("properties").at("raw").at("default"), false);
    EXPECT_EQ(arg.at("additionalProperties"), false);
    const std::string cmd = schema.at("properties").at("cmd").at("description");
    for (const auto* variable : {"$AUDIO", "$APPLOCALDATA", "$APPLOG", "$RESOURCE"}) {
        EXPECT_NE(cmd.find(variable), std::string::npos) << variable;
    }
}

TEST(PermissionCatalogue, ReplacesAManifestInsertedUnderAKnownKey) {
    auto copy = shell_permission_catalogue();
    // Inserting under an existing key replaces that manifest, so the count stays at 14.
    copy.insert("shell", PermissionManifest{});
    EXPECT_TRUE(copy.manifests().at("shell").permissions.empty());
    EXPECT_EQ(copy.manifests().size(), 14u);
}

}  // namespace
}  // namespace vemmel
