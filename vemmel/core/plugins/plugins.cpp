#include "vemmel/plugins.h"

#include "named_plugin.h"

namespace vemmel::plugins {

std::unique_ptr<Plugin> notification() { return std::make_unique<NamedPlugin>("notification"); }
// Its presence makes the message-dialog service (vemmel/dialogs.h) available.
std::unique_ptr<Plugin> dialog() { return std::make_unique<NamedPlugin>("dialog"); }
std::unique_ptr<Plugin> shell() { return std::make_unique<NamedPlugin>("shell"); }

}  // namespace vemmel::plugins
