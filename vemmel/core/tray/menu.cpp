/*
 * Creates tray menu items and menus through the application's backend and reads them back as plain
 * descriptions. Each item's data lives in a shared MenuItemState guarded by its own mutex. A menu
 * keeps shared pointers to those same states, so its description reads each item's current data.
 * The backend is told of each item and menu as it is made, and on a refusal no handle is returned.
 */
#include "vemmel/menu.h"

#include "app_state.h"
#include "menu_state.h"
#include "shell_access.h"

namespace vemmel {
namespace {

Result<std::shared_ptr<detail::MenuItemState>> make_item(const AppShell& app,
                                                         MenuItemData description) {
    // The backend sees the description before any state exists, so a refused item leaves nothing
    // behind.
    VEMMEL_TRY(detail::state_of(app).backend().menu_item_made(description));
    auto state = std::make_shared<detail::MenuItemState>();
    state->description = std::move(description);
    return state;
}

}  // namespace

Result<MenuItem> MenuItem::with_id(const AppShell& app, std::string id, std::string text,
                                   bool enabled, std::optional<std::string> accelerator) {
    // A plain item is always made with checked false.
    auto state = make_item(app, MenuItemData{std::move(id), std::move(text), MenuItemKind::Plain,
                                             enabled, false, std::move(accelerator)});
    if (!state.ok()) {
        return state.error();
    }
    return MenuItem(std::move(state).value());
}

Result<MenuItem> MenuItem::check_with_id(const AppShell& app, std::string id, std::string text,
                                         bool enabled, bool checked,
                                         std::optional<std::string> accelerator) {
    auto state = make_item(app, MenuItemData{std::move(id), std::move(text), MenuItemKind::Check,
                                             enabled, checked, std::move(accelerator)});
    if (!state.ok()) {
        return state.error();
    }
    return MenuItem(std::move(state).value());
}

const std::string& MenuItem::id() const {
    // The id never changes after the item is made.
    return state_->description.id;
}

MenuItemData MenuItem::description() const {
    // Returns a copy, so the caller holds nothing that can change once the lock is released.
    const std::lock_guard lock(state_->mutex);
    return state_->description;
}

Result<Menu> Menu::with_items(const AppShell& app, std::vector<MenuItem> items) {
    auto state = std::make_shared<detail::MenuState>();
    // The id is drawn from the tray registry before the backend is asked about the menu.
    state->id = detail::state_of(app).tray().next_menu_id();
    for (const auto& item : items) {
        // Items are shared, not copied, so later changes to an item, or the same item placed in
        // two menus, show in every menu that holds it.
        state->items.push_back(detail::ShellAccess::state(item));
    }
    Menu menu(std::move(state));
    // The backend gets the full description of the new menu, and on a refusal the handle is
    // dropped.
    VEMMEL_TRY(detail::state_of(app).backend().menu_made(menu.description()));
    return menu;
}

MenuId Menu::id() const {
    return state_->id;
}

MenuData Menu::description() const {
    MenuData description;
    description.id = state_->id;
    // Each item is locked only while it is copied. No lock spans the whole menu, so one
    // description may mix items read before and after a concurrent change.
    for (const auto& item : state_->items) {
        const std::lock_guard lock(item->mutex);
        description.items.push_back(item->description);
    }
    return description;
}

}  // namespace vemmel
