/*
 * Picks the window a built-in command acts on, from the optional "label" argument or else the
 * calling page's window label.
 */
#include "target_window.h"

#include "ipc/arguments.h"

namespace vemmel::plugins {

Result<WebWindow> target_window(detail::AppState& app, std::string_view command,
                                const PageCommandCall& call) {
    auto label = detail::ArgumentReader(command, call).optional_string("label");
    if (!label.ok()) {
        return label.error();
    }
    // value_or returns a new string, which the const reference keeps alive for the rest of the
    // function.
    const std::string& name = label->value_or(call.page().window_label);
    auto window = app.find_window(name);
    if (!window) {
        return make_error("window not found: " + name);
    }
    return std::move(*window);
}

}  // namespace vemmel::plugins
