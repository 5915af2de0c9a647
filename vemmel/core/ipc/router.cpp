/*
 * Splits a full command name into plug-in and command, and routes one page message. The access
 * authority decides first. A plug-in command then goes to the plug-in found by name, and any other
 * command to the application dispatcher. Every refusal, unknown target and thrown exception
 * becomes an error answer through the reply.
 */
#include "router.h"

#include <exception>

namespace vemmel::detail {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

}  // namespace

CommandName parse_command_name(std::string_view full_name) {
    if (!full_name.starts_with(plugin_prefix)) {
        // For example, "greet" gives {false, "", "greet"}, and "plugin:fs|read|x" gives {true,
        // "fs", "read"}, dropping the text after a second bar.
        return CommandName{false, {}, full_name};
    }
    const auto rest = full_name.substr(plugin_prefix.size());
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) {
        return CommandName{true, rest, {}};
    }
    auto command = rest.substr(bar + 1);
    command = command.substr(0, command.find('|'));
    return CommandName{true, rest.substr(0, bar), command};
}

void route_page_command(PageMessage message, CommandReply reply, const AccessAuthority* authority,
                        const RouteTargets& targets) {
    // Copied because the message is moved into the call below, while the name's views and the
    // error texts still need the text.
    const std::string full_name = message.command;
    const auto name = parse_command_name(full_name);
    try {
        AccessDecision decision;
        if (authority != nullptr) {
            decision = authority->decide(full_name, message.page.window_label,
                                         message.page.webview_label, message.page.origin);
        }
        // Plug-in commands are always checked; application commands only when the decision reports
        // an app manifest.
        const bool checked = name.is_plugin || decision.app_manifest;
        if (checked && !decision.grants) {
            reply.answer_error("Command " + full_name + " not allowed by ACL");
            return;
        }
        auto grants = std::move(decision.grants).value_or(std::vector<CommandGrant>{});

        if (name.is_plugin) {
            auto plugin = targets.find_plugin ? targets.find_plugin(name.plugin) : nullptr;
            if (!plugin) {
                reply.answer_error("plugin " + std::string(name.plugin) + " not found");
                return;
            }
            PageCommandCall call(std::move(message), reply, std::move(grants));
            if (!plugin->handle_command(name.command, call)) {
                reply.answer_error("Command " + std::string(name.command) + " not found");
            }
            return;
        }

        // The call is built only when a dispatcher is set and non-empty; a false result from it is
        // answered as not found.
        const bool handled =
            targets.dispatcher != nullptr && *targets.dispatcher &&
            (*targets.dispatcher)(PageCommandCall(std::move(message), reply, std::move(grants)));
        if (!handled) {
            reply.answer_error("Command " + full_name + " not found");
        }
    } catch (const std::exception& error) {
        // A failing handler answers the page instead of ending the program;
        // an answer it already gave stands.
        reply.answer_error("Command " + full_name + " failed: " + error.what());
    } catch (...) {
        reply.answer_error("Command " + full_name + " failed");
    }
}

}  // namespace vemmel::detail
