/*
 * Turns the page commands `ask`, `confirm`, `message`, `open` and `save` into dialogs over the
 * window that sent them. Each handler first finds its target, the calling window and the
 * application. It then reads the arguments, answering the first error's text. Finally it hands the
 * request to the backend, and the answer goes back to the page later from the backend's callback.
 * Message arguments fill a `MessageBoxRequest` whose button labels depend on the style; file
 * options fill a `FileDialogRequest`, and `file_dialog_answer` shapes the chosen paths into JSON.
 */
#include "dialog_plugin.h"

#include <utility>

#include "ipc/arguments.h"
#include "vemmel/plugins.h"

namespace vemmel::plugins {
namespace {

using detail::ArgumentReader;

// A missing kind means Info; only the exact lowercase names match, and anything else is refused
// with the list of accepted values.
Result<MessageKind> read_kind(const ArgumentReader& arguments) {
    VEMMEL_TRY_ASSIGN(auto kind, arguments.optional_string("kind"));
    if (!kind || *kind == "info") {
        return MessageKind::Info;
    }
    if (*kind == "warning") {
        return MessageKind::Warning;
    }
    if (*kind == "error") {
        return MessageKind::Error;
    }
    return arguments.invalid(
        "kind", "unknown variant `" + *kind + "`, expected one of `info`, `warning`, `error`");
}

// A missing or null `filters` gives an empty list; one malformed entry fails the whole list.
// Example: [{"name":"Images","extensions":["png","jpg"]}] gives one filter named Images with two
// extensions.
Result<std::vector<FileFilter>> read_filters(const ArgumentReader& options) {
    VEMMEL_TRY_ASSIGN(auto value, options.optional_value("filters"));
    std::vector<FileFilter> filters;
    if (value.is_null()) {
        return filters;
    }
    // Built once up front and returned for every shape failure below.
    const auto wrong = options.invalid("filters",
                                       "expected a sequence of maps with a string "
                                       "`name` and a sequence of strings `extensions`");
    if (!value.is_array()) {
        return wrong;
    }
    for (const auto& entry : value) {
        if (!entry.is_object()) {
            return wrong;
        }
        const auto name = entry.find("name");
        const auto extensions = entry.find("extensions");
        if (name == entry.end() || !name->is_string() || extensions == entry.end() ||
            !extensions->is_array()) {
            return wrong;
        }
        FileFilter filter{name->get<std::string>(), {}};
        for (const auto& extension : *extensions) {
            if (!extension.is_string()) {
                return wrong;
            }
            // Extensions are kept exactly as sent.
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

}  // namespace

// `message` is required, and `title` falls back to `default_title`. Message keeps an ok label only
// if one was sent and never sets a cancel label; Confirm defaults to OK/Cancel, Ask to Yes/No.
// Example: confirm with okLabel "Delete" gives the buttons Delete and Cancel.
Result<MessageBoxRequest> read_message_dialog(std::string_view command, MessageDialogStyle style,
                                              const PageCommandCall& call,
                                              std::string_view default_title) {
    const ArgumentReader arguments(command, call);
    VEMMEL_TRY_ASSIGN(auto message, arguments.string("message"));
    VEMMEL_TRY_ASSIGN(auto title, arguments.optional_string("title"));
    VEMMEL_TRY_ASSIGN(auto kind, read_kind(arguments));
    VEMMEL_TRY_ASSIGN(auto ok_label, arguments.optional_string("okLabel"));
    VEMMEL_TRY_ASSIGN(auto cancel_label, arguments.optional_string("cancelLabel"));

    MessageBoxRequest request;
    request.text = std::move(message);
    request.title = title.value_or(std::string(default_title));
    request.kind = kind;
    switch (style) {
        case MessageDialogStyle::Message:
            request.ok_label = std::move(ok_label);
            break;
        case MessageDialogStyle::Confirm:
            request.ok_label = ok_label.value_or("OK");
            request.cancel_label = cancel_label.value_or("Cancel");
            break;
        case MessageDialogStyle::Ask:
            request.ok_label = ok_label.value_or("Yes");
            request.cancel_label = cancel_label.value_or("No");
            break;
    }
    return request;
}

Result<FileDialogRequest> read_file_dialog(std::string_view command, FileDialogRequest::Mode mode,
                                           const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    VEMMEL_TRY_ASSIGN(auto options, arguments.optional_object("options"));
    FileDialogRequest request;
    request.mode = mode;
    VEMMEL_TRY_ASSIGN(request.title, options.optional_string("title"));
    VEMMEL_TRY_ASSIGN(request.default_path, options.optional_string("defaultPath"));
    VEMMEL_TRY_ASSIGN(request.filters, read_filters(options));
    // A flag overrides its default only when sent, so `can_create_directories` stays true unless
    // the page sends false.
    for (auto [key, field] :
         {std::pair{"directory", &request.directory}, std::pair{"multiple", &request.multiple},
          std::pair{"canCreateDirectories", &request.can_create_directories}}) {
        VEMMEL_TRY_ASSIGN(auto flag, options.optional_bool(key));
        if (flag) {
            *field = *flag;
        }
    }
    // Save forces both open-only flags off, whatever the page sent.
    if (mode == FileDialogRequest::Mode::Save) {
        request.directory = false;
        request.multiple = false;
    }
    return request;
}

// A cancelled dialog or an empty list answers null. Open with `multiple` answers the whole array;
// any other case answers only the first path. Example: open multiple ["a","b"] gives ["a","b"];
// save ["x"] gives "x".
nlohmann::json file_dialog_answer(const FileDialogRequest& request,
                                  const FileDialogAnswer& chosen) {
    if (!chosen || chosen->empty()) {
        return nullptr;
    }
    if (request.mode == FileDialogRequest::Mode::Open && request.multiple) {
        return *chosen;
    }
    return chosen->front();
}

std::span<const detail::PluginCommand<DialogPlugin>> DialogPlugin::commands() {
    using enum MessageDialogStyle;
    using Mode = FileDialogRequest::Mode;
    // These handlers send their own answers through the call's reply, the dialog ones from a later
    // callback.
    static constexpr detail::PluginCommand<DialogPlugin> table[] = {
        {"ask", detail::answers_itself<&DialogPlugin::show_message<Ask>>},
        {"confirm", detail::answers_itself<&DialogPlugin::show_message<Confirm>>},
        {"message", detail::answers_itself<&DialogPlugin::show_message<Message>>},
        {"open", detail::answers_itself<&DialogPlugin::show_file<Mode::Open>>},
        {"save", detail::answers_itself<&DialogPlugin::show_file<Mode::Save>>},
    };
    return table;
}

// Fails when the call did not come from a window or the application cannot be reached; the first
// failure is the answer.
Result<DialogPlugin::Target> DialogPlugin::dialog_target(const PageCommandCall& call) const {
    // A page's dialogs belong to its window.
    VEMMEL_TRY_ASSIGN(const auto window, calling_window(call));
    VEMMEL_TRY_ASSIGN(auto app, application());
    return Target{std::move(app), window.id()};
}

template <MessageDialogStyle Style>
void DialogPlugin::show_message(std::string_view command, PageCommandCall& call) {
    // The reply is taken first so that a copy of it can answer after this handler has returned.
    const auto reply = call.reply();
    const auto target = dialog_target(call);
    if (!target.ok()) {
        reply.answer_error(target.error().text);
        return;
    }
    // Without a title, the dialog is titled with the product's name.
    auto request = read_message_dialog(command, Style, call, target->app->context().product.name);
    if (!request.ok()) {
        reply.answer_error(request.error().text);
        return;
    }
    // The dialog answers later, so the loop goes on meanwhile.
    target->app->backend().show_message_dialog(target->window, *request, [reply](Result<bool> ok) {
        // True means OK was chosen; a backend error answers its text.
        ok.ok() ? reply.answer(*ok) : reply.answer_error(ok.error().text);
    });
}

template <FileDialogRequest::Mode Mode>
void DialogPlugin::show_file(std::string_view command, PageCommandCall& call) {
    const auto reply = call.reply();
    const auto target = dialog_target(call);
    if (!target.ok()) {
        reply.answer_error(target.error().text);
        return;
    }
    auto request = read_file_dialog(command, Mode, call);
    if (!request.ok()) {
        reply.answer_error(request.error().text);
        return;
    }
    target->app->backend().show_file_dialog(
        target->window, *request, [reply, request = *request](Result<FileDialogAnswer> chosen) {
            if (chosen.ok()) {
                reply.answer(file_dialog_answer(request, *chosen));
            } else {
                reply.answer_error(chosen.error().text);
            }
        });
}

// Its presence makes the message-dialog service (vemmel/dialogs.h) available.
std::unique_ptr<Plugin> dialog() {
    return std::make_unique<DialogPlugin>();
}

}  // namespace vemmel::plugins
