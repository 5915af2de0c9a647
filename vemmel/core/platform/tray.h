#pragma once

#include <string_view>

#include "vemmel/menu.h"
#include "vemmel/result.h"
#include "vemmel/tray.h"

namespace vemmel {

// Tray icons and the menus they show. Called on the event-loop thread.
//
// Callbacks: a choice in a menu and a pointer event on an icon reach the
// shell through `BackendEvents` (`on_menu_item_activated`,
// `on_tray_pointer_event`) on the event-loop thread, in the order the user
// made them. A choice changes no check mark by itself.
class TrayBackend {
  public:
    virtual ~TrayBackend() = default;

    // Offers a tray icon with its menu to the desktop's tray, also to a tray
    // that starts later; fails only where no kind of tray could ever show it.
    Status create_tray_icon(const TrayIconData& description) {
        return create_tray_icon_impl(description);
    }
    // Whether a tray on the desktop shows the icon now. A built icon waits
    // for a tray that appears later, so it may be shown, then not, then again.
    Result<bool> is_tray_icon_shown(std::string_view id) { return is_tray_icon_shown_impl(id); }
    // Renders a check mark that the menu layer has changed.
    void set_menu_item_checked(MenuId menu, std::string_view item, bool checked) {
        set_menu_item_checked_impl(menu, item, checked);
    }

  protected:
    virtual Status create_tray_icon_impl(const TrayIconData& description) = 0;
    virtual Result<bool> is_tray_icon_shown_impl(std::string_view id) = 0;
    virtual void set_menu_item_checked_impl(MenuId menu, std::string_view item, bool checked) = 0;
};

}  // namespace vemmel
