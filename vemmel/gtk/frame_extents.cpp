/*
 * Finds the frame sizes an X11 window manager puts around a window, from its _NET_FRAME_EXTENTS
 * property. When the property is not set yet, it asks the manager through
 * _NET_REQUEST_FRAME_EXTENTS and polls until the property appears or the attempts run out. Non-X11
 * windows, unrealized windows and managers without the hint give nothing.
 */
#include "frame_extents.h"

// Last: Xlib defines macros that clash with other names.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

namespace vemmel::gtk {
namespace {

// 50 attempts 10,000 µs apart bound the wait at about half a second, plus the round trips.
constexpr int attempts = 50;
constexpr gulong attempt_interval_us = 10'000;

std::optional<FrameExtents> read_extents(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Asks for four longs from offset 0. The values are kept only if the reply is exactly four
    // 32-bit CARDINALs, which Xlib hands back as longs.
    const int status = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL,
                                          &type, &format, &count, &remaining, &data);
    std::optional<FrameExtents> extents;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                               static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    // Freed whether or not the reply was usable.
    if (data != nullptr) {
        XFree(data);
    }
    return extents;
}

}  // namespace

std::optional<FrameExtents> expected_frame_extents(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    // There is no GdkWindow before the window is realized.
    if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) {
        return std::nullopt;
    }
    GdkScreen* screen = gdk_window_get_screen(gdk_window);
    if (!gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
        return std::nullopt;
    }
    Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
    const Window xid = GDK_WINDOW_XID(gdk_window);
    const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (auto known = read_extents(display, xid, property)) {
        return known;
    }

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xid;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Sent to the root window with the substructure masks, the way client messages reach the
    // window manager.
    XSendEvent(display, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &request);
    // The manager answers by setting the property; each read is a round trip.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        XSync(display, False);
        if (auto answered = read_extents(display, xid, property)) {
            return answered;
        }
        g_usleep(attempt_interval_us);
    }
    return std::nullopt;
}

}  // namespace vemmel::gtk
