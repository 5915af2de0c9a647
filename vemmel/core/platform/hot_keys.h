#pragma once

#include <functional>

#include "vemmel/hot_keys.h"
#include "vemmel/result.h"

namespace vemmel {

// Keys grabbed for the whole desktop. Called on the event-loop thread.
//
// Callbacks: a registered key's `on_event` runs on the event-loop thread,
// once when the key goes down (holding it gives no repeats) and once when it
// goes up, in the order the keys were pressed and released.
class HotKeyBackend {
  public:
    virtual ~HotKeyBackend() = default;

    // Fails when the key is already registered here or another program
    // holds it.
    Status register_hot_key(const HotKey& key, std::function<void(HotKeyState)> on_event) {
        return register_hot_key_impl(key, std::move(on_event));
    }
    // Gives the key back to the desktop.
    Status unregister_hot_key(const HotKey& key) { return unregister_hot_key_impl(key); }

  protected:
    virtual Status register_hot_key_impl(const HotKey& key,
                                         std::function<void(HotKeyState)> on_event) = 0;
    virtual Status unregister_hot_key_impl(const HotKey& key) = 0;
};

}  // namespace vemmel
