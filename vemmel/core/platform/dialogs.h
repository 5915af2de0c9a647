#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "requests.h"
#include "vemmel/dialogs.h"
#include "vemmel/result.h"
#include "windows.h"

namespace vemmel {

// Message and file dialogs and desktop notifications. Called on the
// event-loop thread.
//
// Callbacks: every answer (`on_answer`, `on_shown`) runs once on the
// event-loop thread, after the call that asked for it has returned, in the
// order the user or the notification server gave them. A dialog with a
// parent window belongs to it: it shows only while the parent does, and
// comes back as it was when the parent shows again. No dialog is kept above
// other programs' windows.
class DialogBackend {
  public:
    virtual ~DialogBackend() = default;

    // Shows a modal dialog without a parent and returns its answer: true
    // when OK was chosen. Its own loop runs meanwhile; events for the shell
    // wait until it ends. Hidden, it goes on waiting for its answer.
    bool run_message_dialog(const MessageBoxRequest& request) {
        return run_message_dialog_impl(request);
    }
    // Message dialogs without a parent window, a modal one included: hides
    // those on screen, which keep waiting for their answer, until
    // `show_hidden_parentless_dialogs` shows them again. A window's own
    // dialogs follow the window instead.
    Status hide_parentless_dialogs() { return hide_parentless_dialogs_impl(); }
    // Shows again the dialogs that were hidden and are still open, and no
    // other.
    Status show_hidden_parentless_dialogs() { return show_hidden_parentless_dialogs_impl(); }
    // Dialogs over a window (`show_message_dialog`, `show_file_dialog`)
    // start from `Backend`, which checks the window first.
    // Shows a desktop notification; `on_shown` gets the server's id for it,
    // or an error (no notification server, say).
    void show_notification(const NotificationRequest& request,
                           std::function<void(Result<std::uint32_t>)> on_shown) {
        show_notification_impl(request, std::move(on_shown));
    }
    // Takes a notification shown with that id off the desktop.
    void close_notification(std::uint32_t id) { close_notification_impl(id); }

  protected:
    virtual bool run_message_dialog_impl(const MessageBoxRequest& request) = 0;
    virtual Status hide_parentless_dialogs_impl() = 0;
    virtual Status show_hidden_parentless_dialogs_impl() = 0;
    // Called with no parent or one the platform has.
    virtual void show_message_dialog_impl(std::optional<WindowId> parent,
                                          const MessageBoxRequest& request,
                                          std::function<void(Result<bool>)> on_answer) = 0;
    virtual void show_file_dialog_impl(WindowId parent, const FileDialogRequest& request,
                                       std::function<void(Result<FileDialogAnswer>)> on_answer) = 0;
    virtual void show_notification_impl(const NotificationRequest& request,
                                        std::function<void(Result<std::uint32_t>)> on_shown) = 0;
    virtual void close_notification_impl(std::uint32_t id) = 0;
};

}  // namespace vemmel
