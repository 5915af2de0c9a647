#pragma once

#include "vemmel/app_shell.h"

namespace velstrand {

// Runs once when the windows exist: centres and shows window "main", then
// creates the tray.
vemmel::Status setup_app(vemmel::AppShell& app);

}  // namespace velstrand
