#pragma once

#include <optional>
#include <string>

#include "vemmel/app_shell.h"

namespace vemmel {

enum class MessageKind { Info, Warning, Error };

// A native message dialog. Without labels it has one OK button with the
// system's label; with a cancel label it has an OK and a cancel button.
struct MessageBoxRequest {
    std::string text;
    std::string title;
    MessageKind kind = MessageKind::Info;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;

    bool operator==(const MessageBoxRequest&) const = default;
};

class MessageDialogBuilder {
  public:
    // The title defaults to the product name and the kind to information.
    MessageDialogBuilder(AppShell app, std::string text);

    MessageDialogBuilder& kind(MessageKind kind);
    MessageDialogBuilder& title(std::string title);
    MessageDialogBuilder& ok_label(std::string label);
    MessageDialogBuilder& cancel_label(std::string label);
    const MessageBoxRequest& request() const { return request_; }

    // Shows the dialog and waits until it is closed. True only when the user
    // chose the OK button; the cancel button and closing the dialog answer
    // false. On the event-loop thread the dialog is modal and the call returns
    // once it is answered; from another thread the dialog is made on the
    // event-loop thread and the calling thread waits.
    bool blocking_show() const;

  private:
    AppShell app_;
    MessageBoxRequest request_;
};

// The message-dialog service of the "dialog" plug-in.
class MessageDialogs {
  public:
    explicit MessageDialogs(AppShell app) : app_(std::move(app)) {}
    MessageDialogBuilder message(std::string text) const {
        return MessageDialogBuilder(app_, std::move(text));
    }

    // The service's dialogs have no parent window, so they do not follow
    // the application's windows. This hides those on screen, a modal one
    // included; each keeps waiting for its answer.
    Status hide_shown() const;
    // Shows again what `hide_shown` hid and is still open, and nothing else.
    Status show_hidden() const;

  private:
    AppShell app_;
};

// The service, or nothing when the "dialog" plug-in is not registered.
std::optional<MessageDialogs> dialog_service(const AppShell& app);

}  // namespace vemmel
