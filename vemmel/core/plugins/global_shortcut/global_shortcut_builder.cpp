/*
 * Collects the keys and the handler for a GlobalShortcutPlugin. The rvalue chain parses each key
 * text as it is added and returns the first parse error. build() moves the keys, the handler and
 * the during-dialogs list into the plug-in.
 */
#include "global_shortcut_plugin.h"
#include "vemmel/global_shortcut.h"

namespace vemmel {

Result<GlobalShortcutBuilder> GlobalShortcutBuilder::with_shortcuts(
    std::initializer_list<std::string_view> keys) && {
    return std::move(*this).add(keys, false);
}

Result<GlobalShortcutBuilder> GlobalShortcutBuilder::with_shortcuts_during_dialogs(
    std::initializer_list<std::string_view> keys) && {
    return std::move(*this).add(keys, true);
}

Result<GlobalShortcutBuilder> GlobalShortcutBuilder::add(
    std::initializer_list<std::string_view> keys, bool during_dialogs) && {
    // The first text that fails to parse returns its error, and the texts after it are not read.
    for (const auto text : keys) {
        VEMMEL_TRY_ASSIGN(auto key, HotKey::parse(text));
        // A during-dialogs key goes into both lists: keys_ decides what gets grabbed, while
        // keys_during_dialogs_ only decides how it is delivered.
        if (during_dialogs) {
            keys_during_dialogs_.push_back(key);
        }
        keys_.push_back(std::move(key));
    }
    return std::move(*this);
}

GlobalShortcutBuilder& GlobalShortcutBuilder::with_handler(HotKeyHandler handler) & {
    handler_ = std::move(handler);
    return *this;
}

GlobalShortcutBuilder&& GlobalShortcutBuilder::with_handler(HotKeyHandler handler) && {
    handler_ = std::move(handler);
    return std::move(*this);
}

std::unique_ptr<Plugin> GlobalShortcutBuilder::build() && {
    return std::make_unique<plugins::GlobalShortcutPlugin>(std::move(keys_), std::move(handler_),
                                                           std::move(keys_during_dialogs_));
}

}  // namespace vemmel
