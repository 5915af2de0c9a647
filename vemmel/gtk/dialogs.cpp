// Native message dialogs of the GTK backend.
#include <exception>

#include "gtk_backend.h"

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

// The text is shown as it is: "%s" keeps it from being read as a format, and
// the dialog does not interpret markup unless asked to.
GtkWidget* make_message_dialog(const MessageBoxRequest& request) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(request.kind),
                               GTK_BUTTONS_NONE, "%s", request.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    if (request.cancel_label) {
        GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(dialog), request.cancel_label->c_str(),
                                                  GTK_RESPONSE_CANCEL);
        gtk_button_set_use_underline(GTK_BUTTON(cancel), FALSE);
    }
    GtkWidget* ok = gtk_dialog_add_button(
        GTK_DIALOG(dialog), request.ok_label ? request.ok_label->c_str() : "_OK", GTK_RESPONSE_OK);
    gtk_button_set_use_underline(GTK_BUTTON(ok), request.ok_label ? FALSE : TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    return dialog;
}

using AnswerCallback = std::function<void(bool)>;

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* on_answer = static_cast<AnswerCallback*>(data);
    // Disconnect first: destroying the dialog must not answer a second time.
    g_signal_handlers_disconnect_by_data(dialog, data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    try {
        (*on_answer)(response == GTK_RESPONSE_OK);
    } catch (const std::exception& error) {
        g_warning("dialog answer handler failed: %s", error.what());
    }
    delete on_answer;
}

}  // namespace

bool GtkBackend::run_message_dialog(const MessageBoxRequest& request) {
    GtkWidget* dialog = make_message_dialog(request);
    hold_hot_keys(true);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    hold_hot_keys(false);
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK;
}

void GtkBackend::show_message_dialog(const MessageBoxRequest& request,
                                     std::function<void(bool)> on_answer) {
    GtkWidget* dialog = make_message_dialog(request);
    g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response),
                     new AnswerCallback(std::move(on_answer)));
    gtk_widget_show(dialog);
}

}  // namespace vemmel::gtk
