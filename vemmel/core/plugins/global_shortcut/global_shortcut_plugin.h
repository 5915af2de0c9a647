#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.h"
#include "ipc/command_table.h"
#include "plugins/shared/linked_plugin.h"
#include "vemmel/global_shortcut.h"
#include "vemmel/page_callback.h"

namespace vemmel::plugins {

// The plug-in "global-shortcut": system-wide keys whose presses and releases
// go to one handler. Keys are grabbed through the backend; the set-up grabs
// the keys it was built with.
class GlobalShortcutPlugin : public detail::TablePlugin<GlobalShortcutPlugin, LinkedPlugin> {
  public:
    // Keys in `keys_during_dialogs`, whenever they are grabbed, act at once
    // while a modal dialog waits; the others wait behind it.
    GlobalShortcutPlugin(std::vector<HotKey> keys, HotKeyHandler handler,
                         std::vector<HotKey> keys_during_dialogs = {});

    std::string_view name() const override { return global_shortcut_plugin_name; }
    Status setup(AppShell& app) override;

    // Grabs more keys, all or none; for keys added after the set-up.
    Status register_keys(const std::vector<HotKey>& keys);
    Status unregister_keys(const std::vector<HotKey>& keys);
    bool is_registered(const HotKey& key) const;

    // Page commands: register, register_all, unregister, unregister_all and
    // is_registered. Keys a page registers go, besides the plug-in's own
    // handler, to the page's callback as {shortcut, id, state}. A page can
    // release only keys that pages registered.
    static std::span<const detail::PluginCommand<GlobalShortcutPlugin>> commands();
    // A key belongs to the document that registered it: it is released when
    // that document goes, so no later page of the window hears it.
    void on_page_gone(std::uint64_t window) override;

  private:
    // The page callback of a key that a page registered.
    struct PageHandler {
        std::string shortcut;  // as the page wrote it
        WindowId window = 0;
        PageCallback callback;
    };
    // What the backend's key callbacks reach; they hold it weakly so that a
    // dropped plug-in receives nothing.
    struct Dispatch {
        HotKeyHandler handler;
        bool installed = false;
        std::mutex page_mutex;
        std::map<std::string, PageHandler> page_handlers;  // by HotKey::to_string()
    };

    Result<nlohmann::json> register_from_page(std::string_view command,
                                              const PageCommandCall& call);
    Result<nlohmann::json> unregister_from_page(std::string_view command,
                                                const PageCommandCall& call);
    Result<nlohmann::json> unregister_all_from_page(std::string_view command,
                                                    const PageCommandCall& call);
    Result<nlohmann::json> is_registered_from_page(std::string_view command,
                                                   const PageCommandCall& call);
    // A key the plug-in was built with: held for the program's whole life,
    // whatever a page asks.
    bool is_own_key(const HotKey& key) const;
    // The keys that pages of the window registered, or of every window.
    std::vector<HotKey> page_keys(std::optional<WindowId> window) const;

    std::vector<HotKey> initial_keys_;
    std::vector<HotKey> keys_during_dialogs_;
    std::shared_ptr<Dispatch> dispatch_;
    mutable std::mutex mutex_;
    std::vector<HotKey> registered_;
};

}  // namespace vemmel::plugins
