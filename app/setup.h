#pragma once

#include "vemmel/app_shell.h"

namespace velstrand {

// Runs once when the windows exist: shows window "main".
vemmel::Status setup_app(vemmel::AppShell& app);

}  // namespace velstrand
