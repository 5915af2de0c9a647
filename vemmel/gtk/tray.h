#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "backend.h"
#include "owned.h"

// The GTK backend's tray icons: a StatusNotifierItem for the panels that
// host such items, an XEmbed icon for the older system trays. Either kind of
// tray may start after the client, or restart.
namespace vemmel::gtk {

class GtkBackend;

// One tray icon offered to the desktop; destroying it removes the icon.
class NativeTrayIcon {
  public:
    virtual ~NativeTrayIcon() = default;
    virtual MenuId menu_id() const = 0;
    virtual void set_checked(std::string_view item, bool checked) = 0;
    // Whether a tray shows the icon now.
    virtual bool is_shown() const = 0;
};

// The item is on the session bus from the start and registers with every
// StatusNotifier watcher that appears. `on_change` runs on the event-loop
// thread each time the item learns whether a host shows it.
Result<std::unique_ptr<NativeTrayIcon>> make_status_notifier_icon(GtkBackend& backend,
                                                                  const TrayIconData& description,
                                                                  std::function<void()> on_change);

// An XEmbed icon docks while it is offered, with the tray that owns the
// system-tray selection then or with the first one that takes it later.
class XEmbedTrayIcon : public NativeTrayIcon {
  public:
    virtual void set_offered(bool offered) = 0;
};
Result<std::unique_ptr<XEmbedTrayIcon>> make_xembed_icon(GtkBackend& backend,
                                                         const TrayIconData& description,
                                                         bool offered);

// Hands an event to the shell on the event-loop thread; nothing thrown
// crosses back into GLib.
void deliver_menu_choice(GtkBackend& backend, MenuId menu, std::string_view item);
void deliver_pointer_event(GtkBackend& backend, const TrayPointerEvent& event);
TrayPointerEvent click_event(std::string id, MouseButton button, MouseButtonState state,
                             Position position);

// The menu a tray icon pops up itself: GTK menu items that report choices to
// the shell and show the check marks that the shell sets.
class PopupMenu {
  public:
    PopupMenu(GtkBackend& backend, const MenuData& menu);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    GtkMenu* widget() const { return menu_.get(); }
    void set_checked(std::string_view item, bool checked);
    // Opens the menu at the pointer of the current event, or else at this
    // screen position.
    void popup(Position at);

    // GTK signal entry point.
    void activated(GtkMenuItem* item);

  private:
    GtkBackend& backend_;
    MenuId menu_id_;
    Owned<GtkMenu> menu_;
    std::map<GtkMenuItem*, std::string> ids_;
};

}  // namespace vemmel::gtk
