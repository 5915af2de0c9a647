#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vemmel/menu.h"
#include "vemmel/tray.h"

namespace vemmel::detail {

// Items and menus are made and changed on the event-loop thread; readers
// elsewhere take the lock.
struct MenuItemState {
    mutable std::mutex mutex;
    MenuItemData description;
};

struct MenuState {
    MenuId id = 0;
    std::vector<std::shared_ptr<MenuItemState>> items;
};

// The tray icons the shell keeps alive with their menus and handlers, and the
// listeners of every menu choice.
class TrayRegistry {
  public:
    MenuId next_menu_id();

    void add(std::string icon_id, std::optional<Menu> menu, MenuEventHandler menu_handler,
             TrayIconEventHandler icon_handler);

    // Reverses the mark of a check item of that menu; answers its new state,
    // or nothing when the item is no check item of a kept menu.
    std::optional<bool> toggle_check(MenuId menu, std::string_view item);

    std::vector<MenuEventHandler> menu_listeners() const;
    TrayIconEventHandler icon_handler(std::string_view icon_id) const;
    bool has_icon(std::string_view icon_id) const;

  private:
    struct Icon {
        std::string id;
        std::optional<Menu> menu;
        TrayIconEventHandler handler;
    };
    mutable std::mutex mutex_;
    MenuId last_menu_id_ = 0;
    std::vector<Icon> icons_;
    std::vector<MenuEventHandler> menu_listeners_;
};

}  // namespace vemmel::detail
