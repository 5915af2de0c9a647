#pragma once

#include <string_view>

#include "../app_state.h"
#include "vemmel/page_command.h"

namespace vemmel::detail {

// The window a built-in command acts on: the one named by the optional
// argument "label", otherwise the calling page's own.
Result<WebWindow> target_window(AppState& state, std::string_view command,
                                const PageCommandCall& call);

}  // namespace vemmel::detail
