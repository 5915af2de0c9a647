/*
 * Builds tray icons through a chainable builder and finds them again by id. build() creates the
 * icon on the backend from the event-loop thread and records its menu and handlers in the app's
 * tray registry only once that has succeeded. Lookups and is_shown() then work from the id alone,
 * through that registry and the backend.
 */
#include "app_state.h"
#include "menu_state.h"
#include "on_loop.h"
#include "shell_access.h"
#include "vemmel/tray.h"

namespace vemmel {

TrayIconBuilder::TrayIconBuilder(std::string id) {
    description_.id = std::move(id);
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
    description_.tooltip = std::move(text);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::icon(Image image) {
    description_.icon = std::move(image);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(const Menu& menu) {
    menu_ = menu;
    return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool show) {
    description_.show_menu_on_left_click = show;
    return *this;
}

TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
    menu_handler_ = std::move(handler);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
    icon_handler_ = std::move(handler);
    return *this;
}

Result<bool> TrayIcon::is_shown() const {
    auto& backend = detail::state_of(app_).backend();
    // The lambda captures by reference; call_on_loop blocks until it has run, so the references
    // stay valid.
    return detail::call_on_loop<Result<bool>>(backend,
                                              [&] { return backend.is_tray_icon_shown(id_); });
}

std::optional<TrayIcon> tray_icon_by_id(const AppShell& app, std::string_view id) {
    if (!detail::state_of(app).tray().has_icon(id)) {
        return std::nullopt;
    }
    return TrayIcon(app, std::string(id));
}

// Callable only on an rvalue builder, because the menu and both handlers are moved out. If the
// backend refuses the icon, nothing is registered and its error is returned.
Result<TrayIcon> TrayIconBuilder::build(const AppShell& app) && {
    if (menu_) {
        // The description carries the menu as it is now, before the backend creates the icon from
        // it.
        description_.menu = menu_->description();
    }
    auto& backend = detail::state_of(app).backend();
    const auto shown = detail::call_on_loop<Status>(
        backend, [&] { return backend.create_tray_icon(description_); });
    if (!shown.ok()) {
        return shown.error();
    }
    detail::state_of(app).tray().add(description_.id, std::move(menu_), std::move(menu_handler_),
                                     std::move(icon_handler_));
    return TrayIcon(app, description_.id);
}

}  // namespace vemmel
