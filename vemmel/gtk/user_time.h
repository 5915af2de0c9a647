#pragma once

#include <gtk/gtk.h>

namespace vemmel::gtk {

// The time of the user's last input on the widget's display, for requests
// that window managers judge by it (focus); GDK_CURRENT_TIME when unknown.
guint32 last_user_time(GtkWidget* widget);

}  // namespace vemmel::gtk
