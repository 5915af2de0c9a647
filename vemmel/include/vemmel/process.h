#pragma once

#include <string>
#include <string_view>

#include "vemmel/app_shell.h"
#include "vemmel/result.h"

namespace vemmel {

// A started process that nobody waits for; the shell reaps it when it ends.
struct ChildProcess {
    long long pid = 0;
};

// Starts the program, found on PATH, with one argument, never through a
// shell, and returns without waiting for it.
Result<ChildProcess> start_process(const AppShell& app, std::string_view program,
                                   std::string_view argument);

}  // namespace vemmel
