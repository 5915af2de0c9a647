#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "owned.h"

namespace vemmel::gtk {

// Centres the dialog on its parent's size as the window system has it now.
void centre_on_parent(GtkWindow* dialog, GtkWindow* parent);

// The dialogs a page opened over its window. They belong to the window: they
// show only while it is on screen (neither hidden nor iconified), and when it
// comes back they come back too, as they were and still waiting for an
// answer.
class WindowDialogs {
  public:
    explicit WindowDialogs(GtkWindow* parent);
    ~WindowDialogs();
    WindowDialogs(const WindowDialogs&) = delete;
    WindowDialogs& operator=(const WindowDialogs&) = delete;

    GtkWindow* parent() const { return parent_; }

    // Shows the dialog now, or once the window is on screen again. Call it
    // before connecting the dialog's own "response" handlers: the dialog is
    // let go when it answers. Dialogs still open when the window goes are
    // destroyed with their "response" handlers, unanswered.
    void add(GtkDialog* dialog);
    void add(GtkNativeDialog* dialog);

    // GTK signal entry points.
    void parent_changed();
    void parent_configured(int width, int height);
    void answered(GObject* dialog);

  private:
    struct Entry {
        Owned<GObject> dialog;
        bool native = false;
        // What a hidden file chooser showed: GTK forgets its folder and
        // selection while it is not on screen.
        Owned<GFile> folder;
        std::vector<Owned<GFile>> selected;
    };
    void add(GObject* dialog, bool native);
    bool parent_on_screen() const;
    static void set_shown(Entry& entry, bool shown);
    static void hide_file_chooser(Entry& entry);
    static void show_file_chooser(Entry& entry);

    GtkWindow* parent_;
    bool on_screen_ = false;
    // The parent's size when its dialogs were last centred on it.
    int width_ = 0;
    int height_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace vemmel::gtk
