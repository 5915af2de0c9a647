// Kept apart: the X11 headers define names (Status, Bool) that clash with
// the shell's.
#include "user_time.h"

#include <gdk/gdkx.h>

namespace vemmel::gtk {

guint32 last_user_time(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    const guint32 time = GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_user_time(display) : 0;
    return time != 0 ? time : GDK_CURRENT_TIME;
}

}  // namespace vemmel::gtk
