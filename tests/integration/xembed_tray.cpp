#include "xembed_tray.h"

#include <X11/Xlib.h>

struct XEmbedTray::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom opcode = 0;
    bool owns = false;
    int embedded = 0;
};

XEmbedTray::XEmbedTray(const std::string& display) : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(display.c_str());
    if (connection_->display == nullptr) {
        return;
    }
    Display* x = connection_->display;
    const Window root = DefaultRootWindow(x);
    connection_->window = XCreateSimpleWindow(x, root, 0, 0, 64, 64, 0, 0, 0);
    connection_->opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(x, selection, connection_->window, CurrentTime);
    connection_->owns = XGetSelectionOwner(x, selection) == connection_->window;

    // Icons waiting for a tray learn of it from this message on the root.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(x, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(connection_->window);
    XSendEvent(x, root, False, StructureNotifyMask, &manager);
    XMapWindow(x, connection_->window);
    XSync(x, False);
}

XEmbedTray::~XEmbedTray() {
    if (connection_->display != nullptr) {
        XDestroyWindow(connection_->display, connection_->window);
        XCloseDisplay(connection_->display);
    }
}

bool XEmbedTray::owns_selection() const {
    return connection_->owns;
}

int XEmbedTray::serve() {
    Display* x = connection_->display;
    if (x == nullptr) {
        return 0;
    }
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        // SYSTEM_TRAY_REQUEST_DOCK is opcode 0; the icon's window comes third.
        if (event.type == ClientMessage && event.xclient.message_type == connection_->opcode &&
            event.xclient.data.l[1] == 0) {
            const auto icon = static_cast<Window>(event.xclient.data.l[2]);
            XReparentWindow(x, icon, connection_->window, 0, 0);
            XMapWindow(x, icon);
            ++connection_->embedded;
        }
    }
    XSync(x, False);
    return connection_->embedded;
}
