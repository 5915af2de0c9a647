// Native file dialogs of the GTK backend: GtkFileChooserNative, which goes
// through the desktop portal where one runs.
#include <string>
#include <vector>

#include "answer_once.h"
#include "boundary.h"
#include "gtk_backend.h"

namespace vemmel::gtk {
namespace {

// What the dialog's answer handler holds: the dialog's first reference and
// the callback waiting for its answer.
struct PendingAnswer {
    Owned<GtkFileChooserNative> dialog;
    detail::AnswerOnce<Result<FileDialogAnswer>> answer;
};

// Save mode decides first; otherwise the directory flag picks a folder chooser over an open-file
// one.
GtkFileChooserAction chooser_action(const FileDialogRequest& request) {
    if (request.mode == FileDialogRequest::Mode::Save) {
        return GTK_FILE_CHOOSER_ACTION_SAVE;
    }
    return request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& wanted : filters) {
        // One pattern per extension: {"png", "jpg"} gives "*.png" and "*.jpg", and a file matching
        // either passes.
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, wanted.name.c_str());
        for (const auto& extension : wanted.extensions) {
            // Patterns match names only; "*" stands for any file.
            const std::string pattern = extension == "*" ? "*" : "*." + extension;
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
}

// An existing directory becomes the starting folder in every mode. For a save, any other path is
// split into a folder, used only if it exists, and a suggested name. For an open, the path is
// preselected as a file. A missing or empty path leaves the chooser's own default.
void start_at(GtkFileChooser* chooser, const FileDialogRequest& request) {
    if (!request.default_path || request.default_path->empty()) {
        return;
    }
    const auto& path = *request.default_path;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (request.mode == FileDialogRequest::Mode::Save) {
        g_autofree gchar* folder = g_path_get_dirname(path.c_str());
        g_autofree gchar* name = g_path_get_basename(path.c_str());
        if (g_file_test(folder, G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, folder);
        }
        gtk_file_chooser_set_current_name(chooser, name);
        return;
    }
    gtk_file_chooser_set_filename(chooser, path.c_str());
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    // The list and its strings are ours to free, which happens once they are copied.
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item != nullptr; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(names, g_free);
    return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // The callback comes out first; an empty one is not called below.
    auto on_answer = static_cast<PendingAnswer*>(data)->answer.take();
    FileDialogAnswer answer;
    // Any other response, cancel among them, answers with a default FileDialogAnswer rather than
    // an error.
    if (response == GTK_RESPONSE_ACCEPT) {
        answer = chosen_paths(GTK_FILE_CHOOSER(dialog));
    }
    // Answered: the handler lets go of the dialog.
    g_signal_handlers_disconnect_by_data(dialog, data);
    if (on_answer) {
        // A failure in the callback is logged and the program goes on.
        detail::at_boundary(detail::log_and_go_on, "file dialog answer",
                            [&] { on_answer(std::move(answer)); });
    }
}

}  // namespace

void GtkBackend::show_file_dialog_impl(WindowId parent, const FileDialogRequest& request,
                                       std::function<void(Result<FileDialogAnswer>)> on_answer) {
    WindowDialogs& dialogs = page_dialogs(parent);
    const bool saving = request.mode == FileDialogRequest::Mode::Save;
    const char* default_title = saving              ? "Save File"
                                : request.directory ? "Open Folder"
                                                    : "Open File";
    // made holds the new dialog's reference until it moves into the handler's data below, which
    // keeps dialog valid.
    auto made = adopt(
        gtk_file_chooser_native_new(request.title ? request.title->c_str() : default_title,
                                    dialogs.parent(), chooser_action(request), nullptr, nullptr));
    GtkFileChooserNative* dialog = made.get();
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // Multiple selection is offered only outside save mode, and overwrite confirmation only when
    // saving.
    gtk_file_chooser_set_select_multiple(chooser, !saving && request.multiple);
    gtk_file_chooser_set_create_folders(chooser, request.can_create_directories);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
    // Local files only, so each chosen item has a file name for chosen_paths to read.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, request.filters);
    start_at(chooser, request);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    dialogs.add(GTK_NATIVE_DIALOG(dialog));
    // A dialog that goes without an answer (with its window) answers an error.
    connect_owned(dialog, "response", G_CALLBACK(on_response),
                  std::unique_ptr<PendingAnswer>(new PendingAnswer{
                      std::move(made),
                      {std::move(on_answer), "the file dialog was closed without an answer"}}));
}

}  // namespace vemmel::gtk
