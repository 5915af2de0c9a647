#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace vemmel::gtk {

// The message dialogs shown without a parent window. No window takes them
// along when it hides; they hide and show again only together, on the
// shell's word. Hidden, a dialog keeps waiting for its answer.
class ParentlessDialogs {
  public:
    ParentlessDialogs() = default;
    ~ParentlessDialogs();
    ParentlessDialogs(const ParentlessDialogs&) = delete;
    ParentlessDialogs& operator=(const ParentlessDialogs&) = delete;

    // Follows the dialog until it is destroyed; showing it is the caller's.
    void add(GtkWidget* dialog);
    // Hides the dialogs on screen and remembers them.
    void hide_shown();
    // Shows again the ones `hide_shown` hid that are still open.
    void show_hidden();

    // GTK signal entry point.
    void destroyed(GtkWidget* dialog);

  private:
    struct Entry {
        GtkWidget* dialog;  // held by GTK until destroyed
        bool hidden = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace vemmel::gtk
