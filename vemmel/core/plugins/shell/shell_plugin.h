#pragma once

#include <string>
#include <string_view>

#include "ipc/command_table.h"
#include "plugins/shared/linked_plugin.h"
#include "vemmel/config.h"
#include "vemmel/page_command.h"

namespace vemmel::plugins {

// Whether the shell plug-in's setting "open" is on: "true", or the text of
// the one pattern the plug-in checks paths against (`open_pattern`). Any
// other text leaves opening off: the plug-in runs no pattern of a
// configuration's own.
bool open_setting_on(const ShellConfig& config);

// The path an "open" call may hand to the desktop: its argument "path",
// checked against `open_pattern` when opening is on. A program to open it
// with ("with") is not offered: the desktop's default program opens it.
Result<std::string> read_open_path(std::string_view command, const PageCommandCall& call,
                                   bool open_on);

// The plug-in "shell": opens addresses with the desktop's default program
// (`xdg-open`, started from an argument vector, never through a shell).
// Starting other programs is not offered.
class ShellPlugin : public detail::TablePlugin<ShellPlugin, LinkedPlugin> {
  public:
    std::string_view name() const override { return "shell"; }
    static std::span<const detail::PluginCommand<ShellPlugin>> commands();

  private:
    void run(std::string_view command, PageCommandCall& call);
};

}  // namespace vemmel::plugins
