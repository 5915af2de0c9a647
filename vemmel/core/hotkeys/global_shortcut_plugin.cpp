/*
 * Grabs system-wide hot keys through the backend of the application state and routes each press or
 * release to one handler. setup must run first: it stores the state weakly, grabs the keys given
 * at construction, and only then marks dispatch installed. Backend callbacks hold the shared
 * Dispatch weakly and rebuild an AppShell from the state, so they do nothing once either is gone.
 * A mutex guards the registered list.
 */
#include "global_shortcut_plugin.h"

#include <algorithm>

namespace vemmel::detail {

GlobalShortcutPlugin::GlobalShortcutPlugin(std::vector<HotKey> keys, HotKeyHandler handler)
    : initial_keys_(std::move(keys)), dispatch_(std::make_shared<Dispatch>()) {
    dispatch_->handler = std::move(handler);
}

// Returns null before setup or once the state is destroyed; register_keys and unregister_keys
// report that as not set up.
Backend* GlobalShortcutPlugin::backend() const {
    const auto state = state_.lock();
    return state ? &state->backend() : nullptr;
}

Status GlobalShortcutPlugin::setup(AppShell& app) {
    state_ = app.state().weak_from_this();
    dispatch_->state = state_;
    VEMMEL_TRY(register_keys(initial_keys_));
    dispatch_->installed = true;
    return success();
}

Status GlobalShortcutPlugin::register_keys(const std::vector<HotKey>& keys) {
    Backend* platform = backend();
    if (platform == nullptr) {
        return make_error("the global-shortcut plug-in is not set up");
    }
    const std::lock_guard lock(mutex_);
    std::vector<HotKey> grabbed;
    for (const auto& key : keys) {
        std::weak_ptr<Dispatch> weak = dispatch_;
        // Each key gets its own callback capturing that key, so the handler's event carries the
        // key and its id.
        auto status = platform->register_hot_key(key, [weak, key](HotKeyState state) {
            const auto dispatch = weak.lock();
            if (!dispatch || !dispatch->installed || !dispatch->handler) {
                return;
            }
            const auto app_state = dispatch->state.lock();
            if (!app_state) {
                return;
            }
            const AppShell app(app_state);
            dispatch->handler(app, HotKeyEvent{key, key.id(), state});
        });
        if (!status.ok()) {
            // Keys grabbed for nothing would stay dead in every other program.
            for (const auto& taken : grabbed) {
                (void)platform->unregister_hot_key(taken);
            }
            return status.error();
        }
        grabbed.push_back(key);
    }
    // Keys join the registered list only after all of them are grabbed, so a failure leaves the
    // list unchanged.
    registered_.insert(registered_.end(), grabbed.begin(), grabbed.end());
    return success();
}

Status GlobalShortcutPlugin::unregister_keys(const std::vector<HotKey>& keys) {
    Backend* platform = backend();
    if (platform == nullptr) {
        return make_error("the global-shortcut plug-in is not set up");
    }
    const std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
        // Stops at the first key the backend fails to release. Keys before it have already left
        // the list; keys after it stay.
        VEMMEL_TRY(platform->unregister_hot_key(key));
        std::erase(registered_, key);
    }
    return success();
}

bool GlobalShortcutPlugin::is_registered(const HotKey& key) const {
    const std::lock_guard lock(mutex_);
    return std::find(registered_.begin(), registered_.end(), key) != registered_.end();
}

}  // namespace vemmel::detail
