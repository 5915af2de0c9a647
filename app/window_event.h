#pragma once

#include "vemmel/app_shell.h"
#include "vemmel/events.h"

namespace velstrand {

void on_window_event(const vemmel::WebWindow& window, vemmel::WindowEvent& event);

}  // namespace velstrand
