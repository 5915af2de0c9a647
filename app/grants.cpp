#include "grants.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "build_settings.h"
#include "vemmel/shell_catalogue.h"

namespace velstrand {
namespace {

using vemmel::shell_catalogue::find_manifest;
using vemmel::shell_catalogue::page_plugin_name;

// The grants of one plug-in: its manifest's default set plus the commands in
// `extras`, each granted `pairs` times to the local pages and the game's.
struct PluginGrants {
    std::string_view manifest;
    std::span<const std::string_view> extras;
    int pairs;
};

// A command granted a number of pairs other than its plug-in's.
struct PairsException {
    std::string_view manifest;
    std::string_view command;
    int pairs;
};

constexpr std::string_view global_shortcut_extras[] = {"is_registered", "register", "unregister"};
constexpr std::string_view window_extras[] = {"set_title"};

constexpr PluginGrants granted[] = {
    {"core:app", {}, 2},
    {"core:event", {}, 2},
    {"core:image", {}, 2},
    {"core:menu", {}, 2},
    {"core:path", {}, 2},
    {"core:resources", {}, 2},
    {"core:tray", {}, 2},
    {"core:webview", {}, 1},
    {"core:window", window_extras, 2},
    {"dialog", {}, 1},
    {"global-shortcut", global_shortcut_extras, 1},
    {"notification", {}, 1},
    {"positioner", {}, 1},
    {"shell", {}, 2},
};

constexpr PairsException exceptions[] = {
    {"core:window", "set_title", 1},
    {"core:window", "theme", 3},
};

constexpr std::string_view main_window = "main";
constexpr std::string_view plugin_prefix = "plugin:";

// Calls `visit(manifest key, command)` for every granted command, the
// default set's first.
template <class Visit>
constexpr void for_each_granted(Visit visit) {
    for (const auto& plugin : granted) {
        for (const auto command : find_manifest(plugin.manifest)->default_commands) {
            visit(plugin, command);
        }
        for (const auto command : plugin.extras) {
            visit(plugin, command);
        }
    }
}

// The length of the command's full name, "plugin:" + page name + "|" + command.
constexpr std::size_t full_name_length(const PluginGrants& plugin, std::string_view command) {
    return plugin_prefix.size() + page_plugin_name(plugin.manifest).size() + 1 + command.size();
}

constexpr std::size_t granted_count() {
    std::size_t count = 0;
    for_each_granted([&](const PluginGrants&, std::string_view) { ++count; });
    return count;
}

// The full names, one after another.
constexpr std::size_t names_length() {
    std::size_t length = 0;
    for_each_granted([&](const PluginGrants& plugin, std::string_view command) {
        length += full_name_length(plugin, command);
    });
    return length;
}

constexpr auto name_chars = [] {
    std::array<char, names_length()> chars{};
    std::size_t at = 0;
    auto put = [&](std::string_view text) {
        for (const char c : text) {
            chars[at++] = c;
        }
    };
    for_each_granted([&](const PluginGrants& plugin, std::string_view command) {
        put(plugin_prefix);
        put(page_plugin_name(plugin.manifest));
        put("|");
        put(command);
    });
    return chars;
}();

struct GrantedCommand {
    std::string_view full_name;
    int pairs = 0;
};

// Every granted command with its number of pairs, in ascending byte order.
constexpr auto granted_commands = [] {
    std::array<GrantedCommand, granted_count()> commands{};
    std::size_t index = 0;
    std::size_t at = 0;
    for_each_granted([&](const PluginGrants& plugin, std::string_view command) {
        const auto length = full_name_length(plugin, command);
        int pairs = plugin.pairs;
        for (const auto& exception : exceptions) {
            if (exception.manifest == plugin.manifest && exception.command == command) {
                pairs = exception.pairs;
            }
        }
        commands[index++] = {std::string_view(name_chars.data() + at, length), pairs};
        at += length;
    });
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.full_name < b.full_name; });
    return commands;
}();

constexpr bool names_are_distinct() {
    for (std::size_t i = 1; i < granted_commands.size(); ++i) {
        if (granted_commands[i - 1].full_name == granted_commands[i].full_name) {
            return false;
        }
    }
    return true;
}

// Each exception changes a command that is granted.
constexpr bool exceptions_name_granted_commands() {
    for (const auto& exception : exceptions) {
        bool found = false;
        for_each_granted([&](const PluginGrants& plugin, std::string_view command) {
            found =
                found || (plugin.manifest == exception.manifest && command == exception.command);
        });
        if (!found) {
            return false;
        }
    }
    return true;
}

constexpr std::size_t pairs_count() {
    std::size_t pairs = 0;
    for (const auto& command : granted_commands) {
        pairs += static_cast<std::size_t>(command.pairs);
    }
    return pairs;
}

static_assert(names_are_distinct(), "a command is granted twice");
static_assert(exceptions_name_granted_commands(), "a pairs exception names no granted command");
static_assert(granted_commands.size() == 107 && pairs_count() == 186,
              "the grants are 107 commands in 186 local/remote pairs");

// The most pairs a command gets; every list is the first 2k grants of one
// run of local/remote pairs.
constexpr int most_pairs = 3;

constexpr bool pairs_in_range() {
    return std::all_of(granted_commands.begin(), granted_commands.end(), [](const auto& command) {
        return 1 <= command.pairs && command.pairs <= most_pairs;
    });
}
static_assert(pairs_in_range(), "a command gets one to three pairs");

// What the table's spans point into: the names are compile-time data, the
// patterns are compiled once for the host.
struct HostGrants {
    vemmel::GlobPattern window;
    std::array<vemmel::CommandGrant, std::size_t{2} * most_pairs> pairs;
    std::array<vemmel::GrantEntry, granted_commands.size()> allowed;
};

}  // namespace

std::string remote_origin_pattern(std::string_view game_host) {
    return "https://" + std::string(game_host) + "/*";
}

vemmel::Result<vemmel::GrantTable> make_grant_table_for(std::string_view game_host) {
    // Every grant has the same patterns; each is compiled once and shared.
    VEMMEL_TRY_ASSIGN(auto window, vemmel::GlobPattern::compile(main_window));
    VEMMEL_TRY_ASSIGN(auto remote, vemmel::UrlPattern::compile(remote_origin_pattern(game_host)));
    auto storage = std::make_shared<HostGrants>(HostGrants{std::move(window), {}, {}});
    const std::span<const vemmel::GlobPattern> windows(&storage->window, 1);
    for (std::size_t i = 0; i < storage->pairs.size(); i += 2) {
        storage->pairs[i] = {vemmel::GrantOrigin::local(), windows, {}, {}};
        storage->pairs[i + 1] = {vemmel::GrantOrigin::remote(remote), windows, {}, {}};
    }
    for (std::size_t i = 0; i < granted_commands.size(); ++i) {
        const auto& [name, pairs] = granted_commands[i];
        storage->allowed[i] = {name, std::span<const vemmel::CommandGrant>(storage->pairs)
                                         .first(static_cast<std::size_t>(pairs) * 2)};
    }
    vemmel::GrantTable table;
    table.allowed = storage->allowed;
    table.storage = std::move(storage);
    return table;
}

vemmel::Result<vemmel::GrantTable> make_grant_table() {
    // The game host is fixed when the program is built, so its table is
    // made once and shared by every context.
    static const auto built = make_grant_table_for(build_settings::game_host);
    return built;
}

}  // namespace velstrand
