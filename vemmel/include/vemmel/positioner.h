#pragma once

#include "vemmel/app_shell.h"
#include "vemmel/geometry.h"
#include "vemmel/result.h"

namespace vemmel {

enum class WindowPlacement { Center };

// The outer top-left corner that centres a window of this outer size on the
// monitor: 32-bit arithmetic, each half truncated toward zero.
Position centered_position(const Monitor& monitor, Size outer_size);

// Moves the window as the positioner places it on its nearest monitor. When
// a query or the move fails the window stays where it is.
Status move_window(const WebWindow& window, WindowPlacement placement);

}  // namespace vemmel
