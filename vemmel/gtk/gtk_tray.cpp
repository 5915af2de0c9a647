// Tray icons of the GTK backend: the StatusNotifier item, and the XEmbed
// icon for the time that no StatusNotifier host shows the item.
#include <utility>

#include "gtk_backend.h"
#include "tray.h"

namespace vemmel::gtk {
namespace {

// One icon on whichever tray the desktop has, now or later. Both kinds are
// made at once; the XEmbed icon is offered only while the item has found no
// host, so a desktop with both kinds of tray shows the icon once.
class DesktopTrayIcon : public NativeTrayIcon {
  public:
    explicit DesktopTrayIcon(MenuId menu) : menu_(menu) {}

    Status start(GtkBackend& backend, const TrayIconData& description) {
        std::string item_failure;
        if (auto item = make_status_notifier_icon(backend, description, [this] { item_changed(); });
            item.ok()) {
            item_ = std::move(item).value();
        } else {
            item_failure = item.error().text;
        }
        // With an item on the bus the XEmbed icon waits for its first answer.
        if (auto embedded = make_xembed_icon(backend, description, !item_); embedded.ok()) {
            embedded_ = std::move(embedded).value();
        } else if (!item_) {
            return make_error("no notification area: " + item_failure + "; " +
                              embedded.error().text);
        }
        return success();
    }

    MenuId menu_id() const override { return menu_; }

    void set_checked(std::string_view item, bool checked) override {
        for (NativeTrayIcon* icon : {item_.get(), static_cast<NativeTrayIcon*>(embedded_.get())}) {
            if (icon != nullptr) {
                icon->set_checked(item, checked);
            }
        }
    }

    bool is_shown() const override {
        return (item_ && item_->is_shown()) || (embedded_ && embedded_->is_shown());
    }

  private:
    void item_changed() {
        if (embedded_ && item_) {
            embedded_->set_offered(!item_->is_shown());
        }
    }

    MenuId menu_;
    std::unique_ptr<NativeTrayIcon> item_;
    std::unique_ptr<XEmbedTrayIcon> embedded_;
};

}  // namespace

Status GtkBackend::create_tray_icon_impl(const TrayIconData& description) {
    auto icon = std::make_unique<DesktopTrayIcon>(description.menu ? description.menu->id : 0);
    VEMMEL_TRY(icon->start(*this, description));
    tray_icons_.push_back({description.id, std::move(icon)});
    return success();
}

Result<bool> GtkBackend::is_tray_icon_shown_impl(std::string_view id) {
    for (const auto& offered : tray_icons_) {
        if (offered.id == id) {
            return offered.icon->is_shown();
        }
    }
    return make_error("no tray icon " + std::string(id));
}

void GtkBackend::set_menu_item_checked_impl(MenuId menu, std::string_view item, bool checked) {
    for (const auto& offered : tray_icons_) {
        if (offered.icon->menu_id() == menu) {
            offered.icon->set_checked(item, checked);
        }
    }
}

}  // namespace vemmel::gtk
