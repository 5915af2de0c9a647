#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "../app_state.h"
#include "../ipc/command_table.h"
#include "vemmel/page_command.h"

namespace vemmel::detail {

// The window a built-in command acts on: the one named by the optional
// argument "label", otherwise the calling page's own.
Result<WebWindow> target_window(AppState& state, std::string_view command,
                                const PageCommandCall& call);

// A command on the target window, answered at once.
using WindowCommand = Result<nlohmann::json> (*)(Backend& backend, const WebWindow& window,
                                                 const PageCommandCall& call);

// The adapter of a window command of a built-in plug-in that holds the
// application's state as `state()`.
template <WindowCommand Handler, class Owner>
void on_target_window(Owner& owner, std::string_view command, PageCommandCall& call) {
    auto window = target_window(owner.state(), command, call);
    if (!window.ok()) {
        answer_call(call, window.error());
        return;
    }
    answer_call(call, Handler(owner.state().backend(), *window, call));
}

}  // namespace vemmel::detail
