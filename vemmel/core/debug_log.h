#pragma once

#include <string_view>

namespace vemmel::detail {

// Lines for whoever debugs the shell. They go to standard error only when
// the environment variable VEMMEL_DEBUG is set to something other than ""
// or "0"; it is read once, on first use. Callable from any thread.
bool debug_log_enabled();
void debug_log(std::string_view line);

}  // namespace vemmel::detail
