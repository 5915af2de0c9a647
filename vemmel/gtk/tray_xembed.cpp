// The tray icon as an XEmbed icon, for desktops whose system tray speaks
// only the older protocol. GtkStatusIcon is deprecated but still the one
// XEmbed tray client GTK 3 ships.
#include "boundary.h"
#include "gtk_backend.h"
#include "tray.h"

// Last: Xlib defines macros such as Status that clash with the shell's names.
#include <gdk/gdkx.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vemmel::gtk {
namespace {

// Reads width*height RGBA pixels with alpha, 8 bits per channel and a stride of width*4. A 16 by
// 16 image has 64-byte rows and 1024 bytes in all. The pixbuf keeps its own reference to bytes.
Owned<GdkPixbuf> pixbuf_of(const Image& image) {
    const auto bytes = adopt(g_bytes_new(image.rgba.data(), image.rgba.size()));
    return adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                           image.height, image.width * 4));
}

// Button 2 maps to middle and 3 to right; any other number, 1 among them, counts as left.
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

class XEmbedIcon : public XEmbedTrayIcon {
  public:
    XEmbedIcon(GtkBackend& backend, const TrayIconData& description, bool offered)
        : backend_(backend), description_(description) {
        if (description_.menu) {
            popup_ = std::make_unique<PopupMenu>(backend, *description_.menu);
        }
        icon_ = adopt(gtk_status_icon_new());
        // The size check keeps the pixbuf from reading past the pixel buffer. An image shorter
        // than width*height*4 bytes leaves the icon without an image.
        if (description_.icon && description_.icon->rgba.size() >=
                                     static_cast<std::size_t>(description_.icon->width) *
                                         static_cast<std::size_t>(description_.icon->height) * 4) {
            auto pixbuf = pixbuf_of(*description_.icon);
            gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
        }
        gtk_status_icon_set_tooltip_text(icon_.get(), description_.tooltip.c_str());
        gtk_status_icon_set_title(icon_.get(), description_.tooltip.c_str());
        // One handler serves both press and release; clicked tells them apart by event type.
        g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(&XEmbedIcon::on_button),
                         this);
        g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(&XEmbedIcon::on_button),
                         this);
        g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(&XEmbedIcon::on_popup_menu), this);
        // A visible icon docks with the tray that owns the selection now, or
        // with the first one that takes it later.
        gtk_status_icon_set_visible(icon_.get(), offered);
    }

    ~XEmbedIcon() override {
        // Disconnected first, so hiding the icon cannot call back into this half-destroyed object.
        g_signal_handlers_disconnect_by_data(icon_.get(), this);
        // Hiding the icon makes the tray drop it before icon_ is released.
        gtk_status_icon_set_visible(icon_.get(), FALSE);
    }

    MenuId menu_id() const override { return description_.menu ? description_.menu->id : 0; }

    void set_checked(std::string_view item, bool checked) override {
        if (popup_) {
            popup_->set_checked(item, checked);
        }
    }

    // True only while the icon is both offered (visible) and docked in a tray.
    bool is_shown() const override {
        return gtk_status_icon_get_visible(icon_.get()) && gtk_status_icon_is_embedded(icon_.get());
    }

    void set_offered(bool offered) override { gtk_status_icon_set_visible(icon_.get(), offered); }

  private:
    static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        detail::at_boundary(detail::stop_program, "tray icon event",
                            [&] { static_cast<XEmbedIcon*>(data)->clicked(*event); });
        // FALSE leaves the event to any other handlers.
        return FALSE;
    }

    void clicked(const GdkEventButton& event) {
        if (event.type != GDK_BUTTON_PRESS && event.type != GDK_BUTTON_RELEASE) {
            // GDK_2BUTTON_PRESS and GDK_3BUTTON_PRESS are dropped, so a double click reports two
            // press-and-release pairs, not extra presses.
            return;  // double and triple clicks come as presses too
        }
        const auto state =
            event.type == GDK_BUTTON_PRESS ? MouseButtonState::Down : MouseButtonState::Up;
        const auto button = button_of(event.button);
        auto click = click_event(description_.id, button, state,
                                 Position{static_cast<std::int32_t>(event.x_root),
                                          static_cast<std::int32_t>(event.y_root)});
        GdkScreen* screen = nullptr;
        GdkRectangle area{};
        // The icon's area on screen is attached when GTK knows it; otherwise the event carries
        // only the pointer position.
        if (gtk_status_icon_get_geometry(icon_.get(), &screen, &area, nullptr)) {
            click.rect = Rect{{area.x, area.y}, {area.width, area.height}};
        }
        deliver_pointer_event(backend_, click);
        // The menu opens on the release of the left button, after the click has been reported.
        if (button == MouseButton::Left && state == MouseButtonState::Up &&
            description_.show_menu_on_left_click && popup_) {
            popup_->popup(click.position);
        }
    }

    static void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
        detail::at_boundary(detail::stop_program, "tray icon event", [&] {
            auto* self = static_cast<XEmbedIcon*>(data);
            if (self->popup_) {
                // Position{} is used only when no current event exists. During a popup-menu
                // signal, popup opens at the pointer of the event in progress.
                self->popup_->popup(Position{});
            }
        });
    }

    GtkBackend& backend_;
    TrayIconData description_;
    std::unique_ptr<PopupMenu> popup_;
    Owned<GtkStatusIcon> icon_;
};

}  // namespace

Result<std::unique_ptr<XEmbedTrayIcon>> make_xembed_icon(GtkBackend& backend,
                                                         const TrayIconData& description,
                                                         bool offered) {
    GdkDisplay* display = gdk_display_get_default();
    // GtkStatusIcon needs an X11 display for XEmbed, so any other display fails here and no icon
    // is built.
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return make_error("no X11 display for an XEmbed tray");
    }
    return std::unique_ptr<XEmbedTrayIcon>(
        std::make_unique<XEmbedIcon>(backend, description, offered));
}

}  // namespace vemmel::gtk

#pragma GCC diagnostic pop
