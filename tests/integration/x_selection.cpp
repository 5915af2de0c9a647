#include "x_selection.h"

#include <X11/Xlib.h>

struct XSelectionOwner::Connection {
    Display* display = nullptr;
    Window window = 0;
    bool owns = false;
};

XSelectionOwner::XSelectionOwner(const std::string& display, const std::string& selection)
    : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(display.c_str());
    if (connection_->display == nullptr) {
        return;
    }
    Display* x = connection_->display;
    connection_->window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom atom = XInternAtom(x, selection.c_str(), False);
    XSetSelectionOwner(x, atom, connection_->window, CurrentTime);
    XSync(x, False);
    connection_->owns = XGetSelectionOwner(x, atom) == connection_->window;
}

XSelectionOwner::~XSelectionOwner() {
    if (connection_->display != nullptr) {
        XDestroyWindow(connection_->display, connection_->window);
        XCloseDisplay(connection_->display);
    }
}

bool XSelectionOwner::owns() const {
    return connection_->owns;
}
