/*
 * Keeps the tray's icons, each with its menu and icon handler, together with every menu event
 * handler added so far. All of them sit behind one mutex, so any thread can read and change them.
 * Menu ids come from a counter whose first id is 1.
 */
#include "menu_state.h"
#include "shell_access.h"

#include <algorithm>

namespace vemmel::detail {

MenuId TrayRegistry::next_menu_id() {
    const std::lock_guard lock(mutex_);
    return ++last_menu_id_;
}

void TrayRegistry::add(std::string icon_id, std::optional<Menu> menu, MenuEventHandler menu_handler,
                       TrayIconEventHandler icon_handler) {
    const std::lock_guard lock(mutex_);
    icons_.push_back(Icon{std::move(icon_id), std::move(menu), std::move(icon_handler)});
    // Menu handlers are not tied to an icon, and an empty one adds no listener.
    if (menu_handler) {
        menu_listeners_.push_back(std::move(menu_handler));
    }
}

// Flips the checked flag of the first check item with this id in the first icon's menu that has
// this menu id, and returns the new state. It returns nullopt when there is no such menu or item.
// The registry lock is taken before each item's lock.
std::optional<bool> TrayRegistry::toggle_check(MenuId menu, std::string_view item) {
    const std::lock_guard lock(mutex_);
    for (const auto& icon : icons_) {
        if (!icon.menu || icon.menu->id() != menu) {
            continue;
        }
        for (const auto& entry : ShellAccess::state(*icon.menu)->items) {
            const std::lock_guard item_lock(entry->mutex);
            if (entry->description.id == item && entry->description.kind == MenuItemKind::Check) {
                entry->description.checked = !entry->description.checked;
                return entry->description.checked;
            }
        }
    }
    return std::nullopt;
}

std::vector<MenuEventHandler> TrayRegistry::menu_listeners() const {
    const std::lock_guard lock(mutex_);
    // A copy, so the handlers can be called after the lock is released.
    return menu_listeners_;
}

TrayIconEventHandler TrayRegistry::icon_handler(std::string_view icon_id) const {
    const std::lock_guard lock(mutex_);
    for (const auto& icon : icons_) {
        if (icon.id == icon_id) {
            return icon.handler;
        }
    }
    return nullptr;
}

bool TrayRegistry::has_icon(std::string_view icon_id) const {
    const std::lock_guard lock(mutex_);
    return std::ranges::any_of(icons_, [&](const Icon& icon) { return icon.id == icon_id; });
}

}  // namespace vemmel::detail
