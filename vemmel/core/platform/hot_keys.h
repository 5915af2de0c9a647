#pragma once

#include <functional>

#include "vemmel/hot_keys.h"
#include "vemmel/result.h"

namespace vemmel {

// When a key's presses and releases reach its callback while a modal dialog
// waits for its answer: behind the dialog, as window events do, or at once,
// inside the dialog's wait.
enum class HotKeyDelivery { BehindModalDialogs, AtOnce };

// Keys grabbed for the whole desktop. Called on the event-loop thread.
//
// Callbacks: a registered key's `on_event` runs on the event-loop thread,
// once when the key goes down (holding it gives no repeats) and once when it
// goes up, in the order the keys were pressed and released. While a modal
// dialog waits for its answer, the events of keys delivered behind it wait
// too, in order, and those of keys delivered at once do not.
class HotKeyBackend {
  public:
    virtual ~HotKeyBackend() = default;

    // Fails when the key is already registered here or another program
    // holds it.
    Status register_hot_key(const HotKey& key, std::function<void(HotKeyState)> on_event,
                            HotKeyDelivery delivery = HotKeyDelivery::BehindModalDialogs) {
        return register_hot_key_impl(key, std::move(on_event), delivery);
    }
    // Gives the key back to the desktop.
    Status unregister_hot_key(const HotKey& key) { return unregister_hot_key_impl(key); }

  protected:
    virtual Status register_hot_key_impl(const HotKey& key,
                                         std::function<void(HotKeyState)> on_event,
                                         HotKeyDelivery delivery) = 0;
    virtual Status unregister_hot_key_impl(const HotKey& key) = 0;
};

}  // namespace vemmel
