#pragma once

#include "vemmel/app_shell.h"
#include "vemmel/geometry.h"
#include "vemmel/result.h"

namespace vemmel {

// The places a page can name, numbered as the page script numbers them.
enum class WindowPlacement {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    TopCenter,
    BottomCenter,
    LeftCenter,
    RightCenter,
    Center,
};

// The outer top-left corner that centres a window of this outer size on the
// monitor: 32-bit arithmetic, each half truncated toward zero.
Position centered_position(const Monitor& monitor, Size outer_size);

// The outer top-left corner for the placement: edges flush with the
// monitor's, centres as `centered_position`, all in wrapping 32-bit
// arithmetic.
Position placed_position(const Monitor& monitor, Size outer_size, WindowPlacement placement);

// Moves the window as the positioner places it on its nearest monitor. When
// a query or the move fails the window stays where it is.
Status move_window(const WebWindow& window, WindowPlacement placement);

}  // namespace vemmel
