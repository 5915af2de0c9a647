// The tray icon as an XEmbed icon, for desktops whose system tray speaks
// only the older protocol. GtkStatusIcon is deprecated but still the one
// XEmbed tray client GTK 3 ships.
#include "gtk_backend.h"
#include "tray.h"

// Last: Xlib defines macros such as Status that clash with the shell's names.
#include <gdk/gdkx.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vemmel::gtk {
namespace {

// An XEmbed system tray owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool xembed_tray_present() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return false;
    }
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    GdkScreen* screen = gdk_display_get_default_screen(display);
    const std::string selection =
        "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    const Atom atom = XInternAtom(xdisplay, selection.c_str(), False);
    return XGetSelectionOwner(xdisplay, atom) != None;
}

GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image) {
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                  image.height, image.width * 4));
    g_bytes_unref(bytes);
    return pixbuf;
}

MouseButton button_of(guint button) {
    switch (button) {
        case 2:
            return MouseButton::Middle;
        case 3:
            return MouseButton::Right;
        default:
            return MouseButton::Left;
    }
}

class XEmbedIcon : public NativeTrayIcon {
  public:
    XEmbedIcon(GtkBackend& backend, const TrayIconData& description)
        : backend_(backend), description_(description) {
        if (description_.menu) {
            popup_ = std::make_unique<PopupMenu>(backend, *description_.menu);
        }
        icon_ = adopt(gtk_status_icon_new());
        if (description_.icon && description_.icon->rgba.size() >=
                                     static_cast<std::size_t>(description_.icon->width) *
                                         static_cast<std::size_t>(description_.icon->height) * 4) {
            auto pixbuf = pixbuf_of(*description_.icon);
            gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
        }
        gtk_status_icon_set_tooltip_text(icon_.get(), description_.tooltip.c_str());
        gtk_status_icon_set_title(icon_.get(), description_.tooltip.c_str());
        g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(&XEmbedIcon::on_button),
                         this);
        g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(&XEmbedIcon::on_button),
                         this);
        g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(&XEmbedIcon::on_popup_menu), this);
        gtk_status_icon_set_visible(icon_.get(), TRUE);
    }

    ~XEmbedIcon() override {
        g_signal_handlers_disconnect_by_data(icon_.get(), this);
        gtk_status_icon_set_visible(icon_.get(), FALSE);
    }

    MenuId menu_id() const override { return description_.menu ? description_.menu->id : 0; }

    void set_checked(std::string_view item, bool checked) override {
        if (popup_) {
            popup_->set_checked(item, checked);
        }
    }

  private:
    static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<XEmbedIcon*>(data);
        if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) {
            return FALSE;  // double and triple clicks come as presses too
        }
        const auto state =
            event->type == GDK_BUTTON_PRESS ? MouseButtonState::Down : MouseButtonState::Up;
        const auto button = button_of(event->button);
        auto click = click_event(self->description_.id, button, state,
                                 Position{static_cast<std::int32_t>(event->x_root),
                                          static_cast<std::int32_t>(event->y_root)});
        GdkScreen* screen = nullptr;
        GdkRectangle area{};
        if (gtk_status_icon_get_geometry(self->icon_.get(), &screen, &area, nullptr)) {
            click.rect = Rect{{area.x, area.y}, {area.width, area.height}};
        }
        deliver_pointer_event(self->backend_, click);
        if (button == MouseButton::Left && state == MouseButtonState::Up &&
            self->description_.show_menu_on_left_click && self->popup_) {
            self->popup_->popup(click.position);
        }
        return FALSE;
    }

    static void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
        auto* self = static_cast<XEmbedIcon*>(data);
        if (self->popup_) {
            self->popup_->popup(Position{});
        }
    }

    GtkBackend& backend_;
    TrayIconData description_;
    std::unique_ptr<PopupMenu> popup_;
    GObjectPtr<GtkStatusIcon> icon_;
};

}  // namespace

Result<std::unique_ptr<NativeTrayIcon>> make_xembed_icon(GtkBackend& backend,
                                                         const TrayIconData& description) {
    if (!xembed_tray_present()) {
        return make_error("no XEmbed system tray on the display");
    }
    return std::unique_ptr<NativeTrayIcon>(std::make_unique<XEmbedIcon>(backend, description));
}

}  // namespace vemmel::gtk

#pragma GCC diagnostic pop
