// The tray's own pop-up menu and the way tray events reach the shell.
#include <exception>

#include "boundary.h"
#include "gtk_backend.h"
#include "tray.h"

namespace vemmel::gtk {
namespace {

// The data pointer is the PopupMenu that connected this handler. set_checked blocks handlers by
// this function's address, so activation must go through this exact function.
void on_item_activate(GtkMenuItem* item, gpointer data) {
    detail::at_boundary(detail::stop_program, "menu choice",
                        [&] { static_cast<PopupMenu*>(data)->activated(item); });
}

}  // namespace

void deliver_menu_choice(GtkBackend& backend, MenuId menu, std::string_view item) {
    // With no sink, nothing is queued at all.
    if (backend.event_sink() == nullptr) {
        return;
    }
    // The item is copied into an owned string because the caller's view need not live until the
    // queued call runs. The backend is captured by reference, so it must outlive the call. The
    // sink is checked again there because the check above was made earlier.
    backend.deliver([&backend, menu, item = std::string(item)] {
        detail::at_boundary(detail::stop_program, "menu choice", [&] {
            if (backend.event_sink() != nullptr) {
                backend.event_sink()->on_menu_item_activated(menu, item);
            }
        });
    });
}

void deliver_pointer_event(GtkBackend& backend, const TrayPointerEvent& event) {
    if (backend.event_sink() == nullptr) {
        return;
    }
    // The event is captured by value for the same reason the menu choice copies its item.
    backend.deliver([&backend, event] {
        detail::at_boundary(detail::stop_program, "tray icon event", [&] {
            if (backend.event_sink() != nullptr) {
                backend.event_sink()->on_tray_pointer_event(event);
            }
        });
    });
}

TrayPointerEvent click_event(std::string id, MouseButton button, MouseButtonState state,
                             Position position) {
    // Only the click fields are set here; the rest of the event keeps its defaults, and callers
    // may add a rect afterwards.
    TrayPointerEvent event;
    event.kind = TrayPointerEvent::Kind::Click;
    event.id = std::move(id);
    event.button = button;
    event.button_state = state;
    event.position = position;
    return event;
}

PopupMenu::PopupMenu(GtkBackend& backend, const MenuData& menu)
    : backend_(backend), menu_id_(menu.id) {
    // g_object_ref_sink takes the floating reference, so menu_ holds the menu; the destructor
    // destroys it.
    menu_ = adopt(GTK_MENU(g_object_ref_sink(gtk_menu_new())));
    for (const auto& description : menu.items) {
        GtkWidget* item = description.kind == MenuItemKind::Check
                              ? gtk_check_menu_item_new_with_label(description.text.c_str())
                              : gtk_menu_item_new_with_label(description.text.c_str());
        if (description.kind == MenuItemKind::Check) {
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), description.checked);
        }
        gtk_widget_set_sensitive(item, description.enabled);
        // Maps each GTK item to the shell's item id. activated looks the widget up here, and
        // set_checked scans the map by id.
        ids_.emplace(GTK_MENU_ITEM(item), description.id);
        g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
        gtk_widget_show(item);
    }
}

PopupMenu::~PopupMenu() {
    for (const auto& [item, id] : ids_) {
        // Handlers are disconnected before the menu is destroyed, so no activation can reach this
        // object once it is gone.
        g_signal_handlers_disconnect_by_data(item, this);
    }
    gtk_widget_destroy(GTK_WIDGET(menu_.get()));
}

void PopupMenu::activated(GtkMenuItem* item) {
    const auto found = ids_.find(item);
    // An item not in the map is ignored.
    if (found != ids_.end()) {
        deliver_menu_choice(backend_, menu_id_, found->second);
    }
}

void PopupMenu::set_checked(std::string_view item, bool checked) {
    // A linear scan: every check item whose id matches is set, so duplicate ids all change
    // together. Plain items with that id are skipped.
    for (const auto& [widget, id] : ids_) {
        if (id == item && GTK_IS_CHECK_MENU_ITEM(widget)) {
            // GTK has already flipped the mark of a chosen item; setting it
            // again must not report a second choice.
            g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(on_item_activate),
                                            this);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked);
            g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(on_item_activate),
                                              this);
        }
    }
}

void PopupMenu::popup(Position at) {
    // gtk_get_current_event returns a copy that the caller frees, so it is adopted; with no event
    // in progress it is null.
    if (const auto current = adopt(gtk_get_current_event())) {
        gtk_menu_popup_at_pointer(menu_.get(), current.get());
        return;
    }
    // A request over the bus carries no event; the menu opens where the host
    // says, with a button press of the pointer standing in for the trigger.
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* root = gdk_get_default_root_window();
    const auto trigger = adopt(gdk_event_new(GDK_BUTTON_PRESS));
    trigger->button.window = GDK_WINDOW(g_object_ref(root));  // the event's own
    // Button 3 is the one button_of treats as the right button.
    trigger->button.button = 3;
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x_root = at.x;
    trigger->button.y_root = at.y;
    gdk_event_set_device(trigger.get(),
                         gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    // A one-pixel rectangle at the point. With both gravities north-west, the menu's top-left
    // corner lands there; at (100, 20) the menu opens with its corner at (100, 20).
    const GdkRectangle rect{at.x, at.y, 1, 1};
    gtk_menu_popup_at_rect(menu_.get(), root, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger.get());
}

}  // namespace vemmel::gtk
