#pragma once

namespace vemmel::gtk {

// Before GTK opens its display: X11 first, any other backend after. Under a
// Wayland session with Xwayland the window then lives on the X display,
// where it can be placed and where system-wide keys can be grabbed; without
// an X display GTK goes on to Wayland. GDK_BACKEND, where set, still decides.
void prefer_x11_backend();

// Whether GTK's default display is an X11 one.
bool on_x11_display();

}  // namespace vemmel::gtk
