// Tray icons of the GTK backend: the StatusNotifierItem first, the XEmbed
// icon where only an XEmbed tray exists, and no icon without either.
#include "gtk_backend.h"
#include "tray.h"

namespace vemmel::gtk {

Status GtkBackend::create_tray_icon(const TrayIconData& description) {
    auto item = make_status_notifier_icon(*this, description);
    if (item.ok()) {
        tray_icons_.push_back(std::move(item).value());
        return success();
    }
    auto embedded = make_xembed_icon(*this, description);
    if (embedded.ok()) {
        tray_icons_.push_back(std::move(embedded).value());
        return success();
    }
    return make_error("no notification area: " + item.error().text + "; " + embedded.error().text);
}

void GtkBackend::set_menu_item_checked(MenuId menu, std::string_view item, bool checked) {
    for (const auto& icon : tray_icons_) {
        if (icon->menu_id() == menu) {
            icon->set_checked(item, checked);
        }
    }
}

}  // namespace vemmel::gtk
