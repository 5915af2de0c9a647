#include "vemmel/plugins.h"

#include "dialog_plugin.h"
#include "notification_plugin.h"
#include "shell_plugin.h"

namespace vemmel::plugins {

std::unique_ptr<Plugin> notification() {
    return std::make_unique<NotificationPlugin>();
}
// Its presence makes the message-dialog service (vemmel/dialogs.h) available.
std::unique_ptr<Plugin> dialog() {
    return std::make_unique<DialogPlugin>();
}
std::unique_ptr<Plugin> shell() {
    return std::make_unique<ShellPlugin>();
}

}  // namespace vemmel::plugins
