/*
 * Implements the shell-side message dialogs: a builder that fills a MessageBoxRequest and shows
 * it, and a service that hides or shows again the dialogs that have no parent window. Every
 * backend call here runs on the event loop. It runs directly when the caller is already on the
 * loop thread, and otherwise goes through wait_on_loop or call_on_loop. The service exists only
 * while the dialog plug-in is installed.
 */
#include "vemmel/dialogs.h"

#include <functional>

#include "app_state.h"
#include "dialog_plugin.h"
#include "on_loop.h"
#include "shell_access.h"
#include "worker_pool.h"

namespace vemmel {

MessageDialogBuilder::MessageDialogBuilder(AppShell app, std::string text) : app_(std::move(app)) {
    request_.text = std::move(text);
    // The title starts as the product name until title() replaces it.
    request_.title = app_.product().name;
}

MessageDialogBuilder& MessageDialogBuilder::kind(MessageKind kind) {
    request_.kind = kind;
    return *this;
}

MessageDialogBuilder& MessageDialogBuilder::title(std::string title) {
    request_.title = std::move(title);
    return *this;
}

MessageDialogBuilder& MessageDialogBuilder::ok_label(std::string label) {
    request_.ok_label = std::move(label);
    return *this;
}

MessageDialogBuilder& MessageDialogBuilder::cancel_label(std::string label) {
    request_.cancel_label = std::move(label);
    return *this;
}

bool MessageDialogBuilder::blocking_show() const {
    auto& backend = detail::state_of(app_).backend();
    if (backend.is_loop_thread()) {
        // On the loop thread the backend runs the dialog in place and answers directly instead of
        // posting the request to the loop.
        return backend.run_message_dialog(request_);
    }
    // However long the person takes, the background runtime's short tasks
    // do not wait for them.
    detail::WorkerPool::task_waits_on_a_person();
    // A dialog the stopped loop never showed, or one it could no longer
    // answer, counts as closed without a choice.
    return detail::wait_on_loop<bool>(
        backend,
        [&backend, request = request_](const std::function<void(bool)>& answer) {
            // The dialog is shown without a parent window, and both a backend error and a false
            // answer count as not chosen.
            backend.show_message_dialog(std::nullopt, request,
                                        [answer](Result<bool> ok) { answer(ok.ok() && *ok); });
        },
        [] { return false; });
}

Status MessageDialogs::hide_shown() const {
    auto& backend = detail::state_of(app_).backend();
    return detail::call_on_loop<Status>(backend,
                                        [&backend] { return backend.hide_parentless_dialogs(); });
}

Status MessageDialogs::show_hidden() const {
    auto& backend = detail::state_of(app_).backend();
    return detail::call_on_loop<Status>(
        backend, [&backend] { return backend.show_hidden_parentless_dialogs(); });
}

std::optional<MessageDialogs> dialog_service(const AppShell& app) {
    // Callers get nullopt unless the application holds a DialogPlugin.
    if (!detail::state_of(app).find_plugin<plugins::DialogPlugin>()) {
        return std::nullopt;
    }
    return MessageDialogs(app);
}

}  // namespace vemmel
