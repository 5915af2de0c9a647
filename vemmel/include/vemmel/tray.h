#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vemmel/app_shell.h"
#include "vemmel/geometry.h"
#include "vemmel/image.h"
#include "vemmel/menu.h"
#include "vemmel/result.h"

namespace vemmel {

struct Rect {
    Position position;
    Size size;
    bool operator==(const Rect&) const = default;
};

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Down, Up };

// A pointer event on a tray icon. Button and state mean something for
// clicks only.
struct TrayPointerEvent {
    enum class Kind { Click, Enter, Move, Leave };
    Kind kind = Kind::Click;
    std::string id;  // the icon's id
    Position position;
    Rect rect;  // the icon's area, where the platform tells it
    MouseButton button = MouseButton::Left;
    MouseButtonState button_state = MouseButtonState::Up;

    bool operator==(const TrayPointerEvent&) const = default;
};

// A built tray icon, as handed to its event handler.
class TrayIcon {
  public:
    TrayIcon(AppShell app, std::string id) : app_(std::move(app)), id_(std::move(id)) {}
    const std::string& id() const { return id_; }
    const AppShell& app() const { return app_; }
    // Whether a tray on the desktop shows the icon now. A desktop may have
    // no tray, or one that starts later or restarts; the icon shows as soon
    // as one is there.
    Result<bool> is_shown() const;

  private:
    AppShell app_;
    std::string id_;
};

// Both run on the event-loop thread.
using MenuEventHandler = std::function<void(const AppShell&, const MenuChoice&)>;
using TrayIconEventHandler = std::function<void(const TrayIcon&, const TrayPointerEvent&)>;

// What a platform needs to show one icon.
struct TrayIconData {
    std::string id;
    std::string tooltip;
    std::optional<Image> icon;
    std::optional<MenuData> menu;
    bool show_menu_on_left_click = true;
};

class TrayIconBuilder {
  public:
    explicit TrayIconBuilder(std::string id);

    TrayIconBuilder& tooltip(std::string text);
    TrayIconBuilder& icon(Image image);
    TrayIconBuilder& menu(const Menu& menu);
    TrayIconBuilder& show_menu_on_left_click(bool show);
    // Listens to every menu choice of the application.
    TrayIconBuilder& on_menu_event(MenuEventHandler handler);
    // Receives the pointer events of this icon only.
    TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);

    // Offers the icon to the desktop's tray (see TrayIcon::is_shown). On
    // success the shell keeps the icon, its menu and both handlers for the
    // life of the application; on failure it keeps nothing.
    Result<TrayIcon> build(const AppShell& app) &&;

  private:
    TrayIconData description_;
    std::optional<Menu> menu_;
    MenuEventHandler menu_handler_;
    TrayIconEventHandler icon_handler_;
};

// The built icon with this id, or nothing.
std::optional<TrayIcon> tray_icon_by_id(const AppShell& app, std::string_view id);

}  // namespace vemmel
