// Dialogs without a parent hide and come back together.
#include "parentless_dialogs.h"

#include <algorithm>

#include "boundary.h"

namespace vemmel::gtk {
namespace {

// Runs on the "destroy" signal that add connects. The data pointer is the ParentlessDialogs given
// there, and the call goes through detail::at_boundary under detail::stop_program.
void on_destroyed(GtkWidget* dialog, gpointer data) {
    detail::at_boundary(detail::stop_program, "parentless dialogs",
                        [&] { static_cast<ParentlessDialogs*>(data)->destroyed(dialog); });
}

}  // namespace

ParentlessDialogs::~ParentlessDialogs() {
    for (const auto& entry : entries_) {
        // A dialog still tracked when this object goes would otherwise reach a freed object from
        // its later "destroy" signal.
        g_signal_handlers_disconnect_by_data(entry.dialog, this);
    }
}

void ParentlessDialogs::add(GtkWidget* dialog) {
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroyed), this);
    entries_.push_back(Entry{dialog});
}

void ParentlessDialogs::hide_shown() {
    for (auto& entry : entries_) {
        // Only dialogs visible now are marked. One already hidden stays unmarked, so show_hidden
        // leaves it hidden.
        if (gtk_widget_get_visible(entry.dialog)) {
            gtk_widget_hide(entry.dialog);
            entry.hidden = true;
        }
    }
}

void ParentlessDialogs::show_hidden() {
    for (auto& entry : entries_) {
        if (entry.hidden) {
            entry.hidden = false;
            gtk_widget_show(entry.dialog);
        }
    }
}

void ParentlessDialogs::destroyed(GtkWidget* dialog) {
    g_signal_handlers_disconnect_by_data(dialog, this);
    // Removes every entry for this dialog, so a dialog added twice leaves no stale pointer.
    std::erase_if(entries_, [&](const Entry& entry) { return entry.dialog == dialog; });
}

}  // namespace vemmel::gtk
