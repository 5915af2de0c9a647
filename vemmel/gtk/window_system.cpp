// Kept apart: the X11 headers define names (Status, Bool) that clash with
// the shell's.
#include "window_system.h"

#include <gdk/gdkx.h>

namespace vemmel::gtk {

void prefer_x11_backend() {
    // "*" keeps every backend allowed, so an explicit GDK_BACKEND (wayland,
    // broadway) opens as it would in any other GTK program.
    gdk_set_allowed_backends("x11,*");
}

bool on_x11_display() {
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

}  // namespace vemmel::gtk
