#pragma once

#include <string_view>

#include "ipc/command_table.h"
#include "plugins/shared/linked_plugin.h"
#include "vemmel/page_command.h"
#include "vemmel/positioner.h"

namespace vemmel::plugins {

// The place a "move_window" call names in its argument "position": the page
// script's number (0 = TopLeft ... 8 = Center) or the name itself.
Result<WindowPlacement> read_placement(std::string_view command, const PageCommandCall& call);

// The plug-in "positioner": moves the calling page's window to a named place
// on its current monitor.
class PositionerPlugin : public detail::TablePlugin<PositionerPlugin, LinkedPlugin> {
  public:
    std::string_view name() const override { return "positioner"; }
    static std::span<const detail::PluginCommand<PositionerPlugin>> commands();

  private:
    void run(std::string_view command, PageCommandCall& call);
};

}  // namespace vemmel::plugins
