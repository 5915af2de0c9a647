#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "ipc/command_table.h"
#include "platform/requests.h"
#include "plugins/shared/linked_plugin.h"
#include "vemmel/dialogs.h"
#include "vemmel/page_command.h"

namespace vemmel::plugins {

// The buttons of the page's message dialogs: "message" has one OK button,
// "confirm" OK and Cancel, "ask" Yes and No; the page may name its own.
enum class MessageDialogStyle { Message, Confirm, Ask };

// The dialog a "message", "confirm" or "ask" call shows. Its texts stay
// plain text; the title defaults to `default_title`.
Result<MessageBoxRequest> read_message_dialog(std::string_view command, MessageDialogStyle style,
                                              const PageCommandCall& call,
                                              std::string_view default_title);

// The dialog an "open" or "save" call shows, from its argument "options".
Result<FileDialogRequest> read_file_dialog(std::string_view command, FileDialogRequest::Mode mode,
                                           const PageCommandCall& call);

// The page's answer: null when cancelled, a list of paths for an open dialog
// that picks several, one path otherwise.
nlohmann::json file_dialog_answer(const FileDialogRequest& request, const FileDialogAnswer& chosen);

// The plug-in "dialog": native message and file dialogs for the page; none
// of them blocks the event loop. "message", "confirm" and "ask" answer
// whether the OK (or Yes) button was chosen; closing the dialog answers
// false. Its presence also makes the message-dialog service available.
class DialogPlugin : public detail::TablePlugin<DialogPlugin, LinkedPlugin> {
  public:
    std::string_view name() const override { return "dialog"; }
    static std::span<const detail::PluginCommand<DialogPlugin>> commands();

  private:
    struct Target {
        std::shared_ptr<detail::AppState> app;
        WindowId window;
    };
    // The application and the calling page's window, held for the call.
    Result<Target> dialog_target(const PageCommandCall& call) const;
    template <MessageDialogStyle Style>
    void show_message(std::string_view command, PageCommandCall& call);
    template <FileDialogRequest::Mode Mode>
    void show_file(std::string_view command, PageCommandCall& call);
};

}  // namespace vemmel::plugins
