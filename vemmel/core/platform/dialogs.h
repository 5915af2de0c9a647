#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "../plugins/requests.h"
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
    // wait until it ends.
    bool run_message_dialog(const MessageBoxRequest& request) {
        return run_message_dialog_impl(request);
    }
    // Shows a message dialog without waiting; true means OK was chosen. A
    // dialog that goes without an answer (destroyed with its window, say)
    // answers an error.
    void show_message_dialog(std::optional<WindowId> parent, const MessageBoxRequest& request,
                             std::function<void(Result<bool>)> on_answer) {
        show_message_dialog_impl(parent, request, std::move(on_answer));
    }
    // Shows a file dialog over the window without waiting; `on_answer` gets
    // the chosen paths (nothing when cancelled), or an error when the dialog
    // goes without an answer.
    void show_file_dialog(WindowId parent, const FileDialogRequest& request,
                          std::function<void(Result<FileDialogAnswer>)> on_answer) {
        show_file_dialog_impl(parent, request, std::move(on_answer));
    }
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
