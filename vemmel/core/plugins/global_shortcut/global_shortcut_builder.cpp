#include "global_shortcut_plugin.h"
#include "vemmel/global_shortcut.h"

namespace vemmel {

Result<GlobalShortcutBuilder> GlobalShortcutBuilder::with_shortcuts(
    std::initializer_list<std::string_view> keys) && {
    for (const auto text : keys) {
        auto key = HotKey::parse(text);
        if (!key.ok()) {
            return key.error();
        }
        keys_.push_back(std::move(key).value());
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
    return std::make_unique<plugins::GlobalShortcutPlugin>(std::move(keys_), std::move(handler_));
}

}  // namespace vemmel
