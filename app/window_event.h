#pragma once

#include "vemmel/app_shell.h"
#include "vemmel/events.h"

namespace velstrand {

// Asks before a window closes; any answer but "close the game" keeps the
// window and hides it to the tray, or, while no tray shows the icon,
// minimises it to the task bar so that it cannot be lost.
void on_window_event(const vemmel::WebWindow& window, vemmel::WindowEvent& event);

}  // namespace velstrand
