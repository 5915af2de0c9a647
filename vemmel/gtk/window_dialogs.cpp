// A window's page dialogs follow it: hidden with it, shown with it.
#include "window_dialogs.h"

#include <algorithm>
#include <utility>

#include "boundary.h"

namespace vemmel::gtk {
namespace {

void on_parent_mapped(GtkWidget*, gpointer data) {
    detail::at_boundary(detail::stop_program, "page dialogs",
                        [&] { static_cast<WindowDialogs*>(data)->parent_changed(); });
}

gboolean on_parent_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
    on_parent_mapped(nullptr, data);
    return FALSE;
}

gboolean on_parent_configured(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    detail::at_boundary(detail::stop_program, "page dialogs", [&] {
        static_cast<WindowDialogs*>(data)->parent_configured(event->width, event->height);
    });
    return FALSE;
}

void on_answered(GObject* dialog, gint, gpointer data) {
    detail::at_boundary(detail::stop_program, "page dialogs",
                        [&] { static_cast<WindowDialogs*>(data)->answered(dialog); });
}

}  // namespace

// GTK centres a dialog on its parent's allocation, which lags behind a new
// size until the parent's next layout: a dialog asked for just after the
// window was maximised would be centred on its old size. The size the window
// system reports is current.
void centre_on_parent(GtkWindow* dialog, GtkWindow* parent) {
    GdkWindow* area = gtk_widget_get_window(GTK_WIDGET(parent));
    if (area == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(parent))) {
        // Shown once its window is back, when GTK places it.
        gtk_window_set_position(dialog, GTK_WIN_POS_CENTER_ON_PARENT);
        return;
    }
    GtkRequisition size{};
    gtk_widget_get_preferred_size(GTK_WIDGET(dialog), nullptr, &size);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(area, &x, &y);
    gtk_window_move(dialog, x + (gdk_window_get_width(area) - size.width) / 2,
                    y + (gdk_window_get_height(area) - size.height) / 2);
}

WindowDialogs::WindowDialogs(GtkWindow* parent) : parent_(parent) {
    g_signal_connect(parent_, "map", G_CALLBACK(on_parent_mapped), this);
    g_signal_connect(parent_, "unmap", G_CALLBACK(on_parent_mapped), this);
    g_signal_connect(parent_, "window-state-event", G_CALLBACK(on_parent_state), this);
    g_signal_connect(parent_, "configure-event", G_CALLBACK(on_parent_configured), this);
    if (GdkWindow* area = gtk_widget_get_window(GTK_WIDGET(parent_))) {
        width_ = gdk_window_get_width(area);
        height_ = gdk_window_get_height(area);
    }
    on_screen_ = parent_on_screen();
}

WindowDialogs::~WindowDialogs() {
    g_signal_handlers_disconnect_by_data(parent_, this);
    // The window is gone: nobody is left to answer its dialogs. Their answer
    // handlers go with their data, which answers the waiters with an error.
    for (const auto& entry : entries_) {
        GObject* dialog = entry.dialog.get();
        g_signal_handlers_disconnect_matched(dialog, G_SIGNAL_MATCH_ID,
                                             g_signal_lookup("response", G_OBJECT_TYPE(dialog)), 0,
                                             nullptr, nullptr, nullptr);
        if (entry.native) {
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
        } else {
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }
    }
}

void WindowDialogs::add(GtkDialog* dialog) {
    add(G_OBJECT(dialog), false);
}

void WindowDialogs::add(GtkNativeDialog* dialog) {
    add(G_OBJECT(dialog), true);
}

void WindowDialogs::add(GObject* dialog, bool native) {
    Entry entry;
    entry.dialog = add_reference(dialog);
    entry.native = native;
    g_signal_connect(dialog, "response", G_CALLBACK(on_answered), this);
    entries_.push_back(std::move(entry));
    if (on_screen_) {
        set_shown(entries_.back(), true);
    }
}

void WindowDialogs::parent_changed() {
    const bool on_screen = parent_on_screen();
    if (on_screen == on_screen_) {
        return;
    }
    on_screen_ = on_screen;
    for (auto& entry : entries_) {
        set_shown(entry, on_screen);
    }
}

// A dialog placed while the window was still taking a new size (maximised
// as the game page loads, full screen) is centred on the size it took.
void WindowDialogs::parent_configured(int width, int height) {
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    for (const auto& entry : entries_) {
        if (!entry.native) {
            centre_on_parent(GTK_WINDOW(entry.dialog.get()), parent_);
        }
    }
}

void WindowDialogs::answered(GObject* dialog) {
    const auto found = std::ranges::find_if(
        entries_, [&](const Entry& entry) { return entry.dialog.get() == dialog; });
    if (found == entries_.end()) {
        return;
    }
    g_signal_handlers_disconnect_by_data(dialog, this);
    entries_.erase(found);
}

bool WindowDialogs::parent_on_screen() const {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent_));
    return gtk_widget_get_mapped(GTK_WIDGET(parent_)) && window != nullptr &&
           (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) == 0;
}

void WindowDialogs::set_shown(Entry& entry, bool shown) {
    if (entry.native) {
        shown ? show_file_chooser(entry) : hide_file_chooser(entry);
        return;
    }
    auto* dialog = GTK_WIDGET(entry.dialog.get());
    shown ? gtk_widget_show(dialog) : gtk_widget_hide(dialog);
}

void WindowDialogs::hide_file_chooser(Entry& entry) {
    auto* chooser = GTK_FILE_CHOOSER(entry.dialog.get());
    entry.folder = adopt(gtk_file_chooser_get_current_folder_file(chooser));
    entry.selected.clear();
    // A save dialog keeps the name typed into it.
    if (gtk_file_chooser_get_action(chooser) != GTK_FILE_CHOOSER_ACTION_SAVE) {
        GSList* files = gtk_file_chooser_get_files(chooser);
        for (GSList* file = files; file != nullptr; file = file->next) {
            entry.selected.push_back(adopt(G_FILE(file->data)));
        }
        g_slist_free(files);
    }
    // Until it is shown again it gives no answer.
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(entry.dialog.get()));
}

void WindowDialogs::show_file_chooser(Entry& entry) {
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(entry.dialog.get()));
    auto* chooser = GTK_FILE_CHOOSER(entry.dialog.get());
    // Selecting a file opens its folder too; a folder set first would drop
    // the selection once it has loaded.
    if (entry.selected.empty() && entry.folder) {
        gtk_file_chooser_set_current_folder_file(chooser, entry.folder.get(), nullptr);
    }
    for (const auto& file : entry.selected) {
        gtk_file_chooser_select_file(chooser, file.get(), nullptr);
    }
    entry.folder.reset();
    entry.selected.clear();
}

}  // namespace vemmel::gtk
