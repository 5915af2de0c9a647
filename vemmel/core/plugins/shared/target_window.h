#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "app_state.h"
#include "ipc/command_table.h"
#include "vemmel/page_command.h"

namespace vemmel::plugins {

// The window a built-in command acts on: the one named by the optional
// argument "label", otherwise the calling page's own.
Result<WebWindow> target_window(detail::AppState& app, std::string_view command,
                                const PageCommandCall& call);

// A command on the target window, answered at once.
using WindowCommand = Result<nlohmann::json> (*)(Backend& backend, const WebWindow& window,
                                                 const PageCommandCall& call);

// The adapter of a window command of a linked plug-in.
template <WindowCommand Handler, class Owner>
void on_target_window(Owner& owner, std::string_view command, PageCommandCall& call) {
    const auto app = owner.application();
    if (!app.ok()) {
        detail::answer_call(call, app.error());
        return;
    }
    auto window = target_window(**app, command, call);
    if (!window.ok()) {
        detail::answer_call(call, window.error());
        return;
    }
    detail::answer_call(call, Handler((*app)->backend(), *window, call));
}

}  // namespace vemmel::plugins
