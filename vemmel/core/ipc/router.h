#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "vemmel/access.h"
#include "vemmel/builder.h"
#include "vemmel/page_command.h"
#include "vemmel/plugin.h"

namespace vemmel::detail {

// A full command name split into its parts: "plugin:" plug-in "|" command
// for a plug-in command; anything else is an application command.
struct CommandName {
    bool is_plugin = false;
    std::string_view plugin;
    std::string_view command;  // empty when a plug-in name has no "|"
};
CommandName parse_command_name(std::string_view full_name);

// Where checked commands go.
struct RouteTargets {
    std::function<std::shared_ptr<Plugin>(std::string_view)> find_plugin;
    const CommandDispatcher* dispatcher = nullptr;
};

// Runs the checks in their fixed order and hands the call on: the access
// check under the authority's lock, then a plug-in command to its plug-in
// with the matched grants, or an application command to the dispatcher.
// Every path answers the page exactly once. Without an authority no grant
// exists, so plug-in commands are refused.
void route_page_command(PageMessage message, CommandReply reply, const AccessAuthority* authority,
                        const RouteTargets& targets);

}  // namespace vemmel::detail
