#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace vemmel::gtk {

// The window manager's frame around a window, in the window's logical pixels.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The frame a window will get, asked of the window manager before the
// window is mapped (_NET_REQUEST_FRAME_EXTENTS). Nothing when the manager
// does not tell within a short wait or the display is no X11 one.
std::optional<FrameExtents> expected_frame_extents(GtkWindow* window);

}  // namespace vemmel::gtk
