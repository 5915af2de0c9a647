#pragma once

#include <gdk/gdk.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "vemmel/hot_keys.h"
#include "vemmel/result.h"

namespace vemmel::gtk {

// System-wide keys as X11 key grabs on the root window, on GDK's own X
// connection. Events are read by a GDK event filter, so they arrive on the
// event-loop thread. Used on that thread only.
class X11HotKeys {
  public:
    X11HotKeys();
    ~X11HotKeys();
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // Grabs the key with every Caps Lock and Num Lock combination; fails
    // without a grab left behind when another client holds any of them.
    Status grab(const HotKey& key, std::function<void(HotKeyState)> on_event);
    Status ungrab(const HotKey& key);

    // While held, events wait in order instead of reaching their handlers,
    // as they would wait behind a blocked event loop. Holds nest; the last
    // release delivers what waited.
    void hold() { ++holds_; }
    void release();

  private:
    struct Grab {
        HotKey key;
        int keycode = 0;
        unsigned modifiers = 0;
        std::shared_ptr<std::function<void(HotKeyState)>> on_event;
        bool held = false;
    };

    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer data);
    GdkFilterReturn handle(void* xevent);

    using Delivery = std::pair<std::shared_ptr<std::function<void(HotKeyState)>>, HotKeyState>;

    std::vector<Grab> grabs_;
    bool filter_installed_ = false;
    int holds_ = 0;
    std::deque<Delivery> waiting_;
};

}  // namespace vemmel::gtk
