#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory_backend.h"
#include "vemmel/builder.h"

namespace vemmel::detail {
class AppState;
}

namespace vemmel::testing {

// Runs an application's event loop on the in-memory platform for a test and
// keeps it running. Starting creates the windows and runs set-up, as
// Application::run does; whenever the loop has no work left it hands the
// thread back to the test, and the application stays attached to the
// platform: the test's events (page messages, window events, key presses)
// reach it as a waiting loop delivers them, and `turn` runs the work they
// leave. The loop ends when the application asks to exit or the harness
// goes.
class RunningLoop {
  public:
    RunningLoop(const Application& app, std::shared_ptr<MemoryBackend> backend);
    ~RunningLoop();
    RunningLoop(const RunningLoop&) = delete;
    RunningLoop& operator=(const RunningLoop&) = delete;

    // Runs the posted tasks and the answers that are due, until none is left.
    void turn();
    // The code the application asked to exit with; nothing while it runs.
    std::optional<int> exit_code() const { return exit_code_; }

  private:
    void turned(int code);
    void end();

    std::shared_ptr<detail::AppState> state_;
    std::shared_ptr<MemoryBackend> backend_;
    std::optional<int> exit_code_;
    bool attached_ = false;
};

// The page commands of the plug-in that a page reaches under this catalogue
// key ("core:window" for a built-in one, "dialog" for a registered one).
struct PluginCommands {
    std::string name;
    // Nothing for a plug-in that runs no command table.
    std::optional<std::vector<std::string_view>> table;
};
// Nothing when no plug-in answers to the key.
std::optional<PluginCommands> plugin_commands(const AppShell& app, std::string_view key);

}  // namespace vemmel::testing
