#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "../app_state.h"
#include "vemmel/global_shortcut.h"

namespace vemmel::detail {

// The plug-in "global-shortcut": system-wide keys whose presses and releases
// go to one handler. Keys are grabbed through the backend; the set-up grabs
// the keys it was built with.
class GlobalShortcutPlugin : public Plugin {
  public:
    GlobalShortcutPlugin(std::vector<HotKey> keys, HotKeyHandler handler);

    std::string_view name() const override { return global_shortcut_plugin_name; }
    Status setup(AppShell& app) override;

    // Grabs more keys, all or none; for keys added after the set-up.
    Status register_keys(const std::vector<HotKey>& keys);
    Status unregister_keys(const std::vector<HotKey>& keys);
    bool is_registered(const HotKey& key) const;

  private:
    // What the backend's key callbacks reach; they hold it weakly so that a
    // dropped plug-in receives nothing.
    struct Dispatch {
        std::weak_ptr<AppState> state;
        HotKeyHandler handler;
        bool installed = false;
    };

    Backend* backend() const;

    std::vector<HotKey> initial_keys_;
    std::shared_ptr<Dispatch> dispatch_;
    std::weak_ptr<AppState> state_;
    mutable std::mutex mutex_;
    std::vector<HotKey> registered_;
};

}  // namespace vemmel::detail
