/*
 * Starts a child program with exactly one argument for an application handle. The backend call
 * runs through call_on_loop, and its Result, success or error, is handed back to the caller
 * unchanged.
 */
#include "vemmel/process.h"

#include "app_state.h"
#include "on_loop.h"
#include "shell_access.h"

namespace vemmel {

Result<ChildProcess> start_process(const AppShell& app, std::string_view program,
                                   std::string_view argument) {
    auto& backend = detail::state_of(app).backend();
    const std::vector<std::string> arguments{std::string(argument)};
    return detail::call_on_loop<Result<ChildProcess>>(
        backend, [&] { return backend.start_process(program, arguments); });
}

}  // namespace vemmel
