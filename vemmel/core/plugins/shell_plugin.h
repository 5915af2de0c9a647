#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "attached_plugin.h"
#include "vemmel/config.h"
#include "vemmel/page_command.h"

namespace vemmel::plugins {

// The pattern of the shell plug-in's setting "open": "true" turns it on with
// the default pattern, another text is the pattern itself; absent or "false"
// leaves opening off.
std::optional<std::string> open_pattern(const ShellConfig& config);

// The path an "open" call may hand to the desktop: its argument "path",
// checked against the pattern. A program to open it with ("with") is not
// offered: the desktop's default program opens it.
Result<std::string> read_open_path(std::string_view command, const PageCommandCall& call,
                                   const std::optional<std::string>& pattern);

// The plug-in "shell": opens addresses with the desktop's default program
// (`xdg-open`, started from an argument vector, never through a shell).
// Starting other programs is not offered.
class ShellPlugin : public AttachedPlugin {
  public:
    ShellPlugin() : AttachedPlugin("shell") {}
    bool handle_command(std::string_view command, PageCommandCall& call) override;
};

}  // namespace vemmel::plugins
