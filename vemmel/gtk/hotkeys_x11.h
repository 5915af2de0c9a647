#pragma once

#include <gdk/gdk.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "delivery_gate.h"
#include "platform/hot_keys.h"
#include "vemmel/hot_keys.h"
#include "vemmel/result.h"

namespace vemmel::gtk {

// System-wide keys as X11 key grabs on the root window, on GDK's own X
// connection. Events are read by a GDK event filter, so they arrive on the
// event-loop thread. Used on that thread only.
class X11HotKeys {
  public:
    // Events of keys delivered behind modal dialogs pass the gate, so they
    // wait while it is held.
    explicit X11HotKeys(std::shared_ptr<detail::DeliveryGate> gate);
    ~X11HotKeys();
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // Grabs the key with every Caps Lock and Num Lock combination; fails
    // without a grab left behind when another client holds any of them.
    Status grab(const HotKey& key, std::function<void(HotKeyState)> on_event,
                HotKeyDelivery delivery);
    Status ungrab(const HotKey& key);

  private:
    struct Grab {
        HotKey key;
        int keycode = 0;
        unsigned modifiers = 0;
        std::shared_ptr<std::function<void(HotKeyState)>> on_event;
        HotKeyDelivery delivery = HotKeyDelivery::BehindModalDialogs;
        bool held = false;
    };

    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
    GdkFilterReturn handle(void* xevent);

    std::vector<Grab> grabs_;
    bool filter_installed_ = false;
    std::shared_ptr<detail::DeliveryGate> gate_;
};

}  // namespace vemmel::gtk
