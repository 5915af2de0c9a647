// Native message dialogs of the GTK backend.
#include <memory>

#include "answer_once.h"
#include "boundary.h"
#include "gtk_backend.h"
#include "window_dialogs.h"

namespace vemmel::gtk {
namespace {

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
            return GTK_MESSAGE_INFO;
        case MessageKind::Warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::Error:
            return GTK_MESSAGE_ERROR;
    }
    return GTK_MESSAGE_INFO;
}

const char* icon_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
            return "dialog-information";
        case MessageKind::Warning:
            return "dialog-warning";
        case MessageKind::Error:
            return "dialog-error";
    }
    return "dialog-information";
}

// GTK 3 message dialogs draw no icon of their own. The theme's icon for the
// kind goes beside the text, first in the row that holds the message area;
// where there is no such row, first in the message area itself.
void add_kind_icon(GtkMessageDialog* dialog, MessageKind kind) {
    GtkWidget* icon = gtk_image_new_from_icon_name(icon_name(kind), GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    GtkWidget* area = gtk_message_dialog_get_message_area(dialog);
    GtkWidget* row = gtk_widget_get_parent(area);
    const bool beside = GTK_IS_BOX(row) && gtk_orientable_get_orientation(GTK_ORIENTABLE(row)) ==
                                               GTK_ORIENTATION_HORIZONTAL;
    GtkBox* box = GTK_BOX(beside ? row : area);
    gtk_box_pack_start(box, icon, FALSE, FALSE, 0);
    gtk_box_reorder_child(box, icon, 0);
    gtk_widget_show(icon);
}

// The text is shown as it is: "%s" keeps it from being read as a format, and
// the dialog does not interpret markup unless asked to. No dialog stays above
// other programs' windows; one with a parent stays above its parent.
GtkWidget* make_message_dialog(const MessageBoxRequest& request, GtkWindow* parent) {
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(request.kind),
                               GTK_BUTTONS_NONE, "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    add_kind_icon(GTK_MESSAGE_DIALOG(dialog), request.kind);
    if (request.cancel_label) {
        GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(dialog), request.cancel_label->c_str(),
                                                  GTK_RESPONSE_CANCEL);
        gtk_button_set_use_underline(GTK_BUTTON(cancel), FALSE);
    }
    GtkWidget* ok = gtk_dialog_add_button(
        GTK_DIALOG(dialog),
        request.ok_label ? request.ok_label->c_str() : g_dgettext("gtk30", "_OK"), GTK_RESPONSE_OK);
    gtk_button_set_use_underline(GTK_BUTTON(ok), request.ok_label ? FALSE : TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    if (parent != nullptr) {
        centre_on_parent(GTK_WINDOW(dialog), parent);
    } else {
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    }
    return dialog;
}

using Answer = detail::AnswerOnce<Result<bool>>;

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    auto on_answer = static_cast<Answer*>(data)->take();
    // Answered: the dialog goes, and its answer with it.
    g_signal_handlers_disconnect_by_data(dialog, data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (on_answer) {
        detail::at_boundary(detail::stop_program, "dialog answer",
                            [&] { on_answer(response == GTK_RESPONSE_OK); });
    }
}

// A modal wait for the dialog's answer. Unlike gtk_dialog_run it goes on
// while the dialog is hidden: hiding is no answer.
struct ModalWait {
    Owned<GMainLoop> loop = adopt(g_main_loop_new(nullptr, FALSE));
    gint response = GTK_RESPONSE_NONE;
};

void end_modal_wait(GtkDialog*, gint response, gpointer data) {
    auto* wait = static_cast<ModalWait*>(data);
    wait->response = response;
    g_main_loop_quit(wait->loop.get());
}

void end_modal_wait_unanswered(GtkWidget*, gpointer data) {
    g_main_loop_quit(static_cast<ModalWait*>(data)->loop.get());
}

// Closed by the window manager: no choice, and the dialog stays for its
// owner to destroy.
gboolean end_modal_wait_on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    g_main_loop_quit(static_cast<ModalWait*>(data)->loop.get());
    return TRUE;
}

gint wait_for_answer(GtkDialog* dialog) {
    ModalWait wait;
    g_signal_connect(dialog, "response", G_CALLBACK(end_modal_wait), &wait);
    g_signal_connect(dialog, "destroy", G_CALLBACK(end_modal_wait_unanswered), &wait);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(end_modal_wait_on_delete), &wait);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_widget_show(GTK_WIDGET(dialog));
    g_main_loop_run(wait.loop.get());
    g_signal_handlers_disconnect_by_data(dialog, &wait);
    return wait.response;
}

}  // namespace

WindowDialogs& GtkBackend::page_dialogs(WindowId window) {
    NativeWindow& native = known(window);
    auto& dialogs = native.page_dialogs;
    if (!dialogs) {
        dialogs = std::make_unique<WindowDialogs>(native.window);
    }
    return *dialogs;
}

bool GtkBackend::run_message_dialog_impl(const MessageBoxRequest& request) {
    GtkWidget* dialog = make_message_dialog(request, nullptr);
    // Held for the wait: the dialog may be destroyed before it ends.
    const Owned<GtkWidget> held = add_reference(dialog);
    parentless_dialogs_.add(dialog);
    gate_->hold();
    const gint response = wait_for_answer(GTK_DIALOG(dialog));
    // What waited comes after the handler that asked has returned.
    post([gate = gate_] { gate->release(); });
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK;
}

void GtkBackend::show_message_dialog_impl(std::optional<WindowId> parent,
                                          const MessageBoxRequest& request,
                                          std::function<void(Result<bool>)> on_answer) {
    WindowDialogs* dialogs = parent ? &page_dialogs(*parent) : nullptr;
    GtkWidget* dialog =
        make_message_dialog(request, dialogs != nullptr ? dialogs->parent() : nullptr);
    if (dialogs != nullptr) {
        dialogs->add(GTK_DIALOG(dialog));
    } else {
        parentless_dialogs_.add(dialog);
        gtk_widget_show(dialog);
    }
    // A dialog destroyed without an answer (with its window, say) answers
    // an error.
    connect_owned(
        dialog, "response", G_CALLBACK(on_dialog_response),
        std::make_unique<Answer>(std::move(on_answer), "the dialog was closed without an answer"));
}

Status GtkBackend::hide_parentless_dialogs_impl() {
    parentless_dialogs_.hide_shown();
    return success();
}

Status GtkBackend::show_hidden_parentless_dialogs_impl() {
    parentless_dialogs_.show_hidden();
    return success();
}

}  // namespace vemmel::gtk
