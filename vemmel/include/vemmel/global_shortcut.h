#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "vemmel/app_shell.h"
#include "vemmel/hot_keys.h"
#include "vemmel/plugin.h"
#include "vemmel/result.h"

namespace vemmel {

inline constexpr std::string_view global_shortcut_plugin_name = "global-shortcut";

// Receives every press and release of every key of the plug-in, on the
// event-loop thread.
using HotKeyHandler = std::function<void(const AppShell&, const HotKeyEvent&)>;

// Builds the plug-in "global-shortcut". Its set-up grabs the keys with the
// system one by one, in the order given; the first key that cannot be
// grabbed fails the set-up, releases the keys grabbed before it and leaves
// the handler uninstalled.
class GlobalShortcutBuilder {
  public:
    // The builder with the keys added, or an error for the first text that
    // names no key.
    Result<GlobalShortcutBuilder> with_shortcuts(std::initializer_list<std::string_view> keys) &&;
    // The same for keys that act at once also while a modal dialog waits
    // for its answer: their presses reach the handler inside the dialog's
    // wait, where other keys wait behind the dialog as window events do. For
    // a key that hides the application, dialogs included.
    Result<GlobalShortcutBuilder> with_shortcuts_during_dialogs(
        std::initializer_list<std::string_view> keys) &&;
    GlobalShortcutBuilder& with_handler(HotKeyHandler handler) &;
    GlobalShortcutBuilder&& with_handler(HotKeyHandler handler) &&;

    std::unique_ptr<Plugin> build() &&;

  private:
    Result<GlobalShortcutBuilder> add(std::initializer_list<std::string_view> keys,
                                      bool during_dialogs) &&;

    std::vector<HotKey> keys_;
    std::vector<HotKey> keys_during_dialogs_;
    HotKeyHandler handler_;
};

}  // namespace vemmel
