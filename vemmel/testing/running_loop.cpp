/*
 * Attaches the application's state to a memory backend as its event sink and runs the backend's
 * loop, once with the ready callback at construction and again on each turn. Any return other than
 * the idle code records the exit code and detaches. Also finds a plug-in's command names by
 * catalogue key.
 */
#include "running_loop.h"

#include "app_state.h"
#include "ipc/command_table.h"
#include "plugins/shared/builtin_plugins.h"
#include "shell_access.h"

namespace vemmel::testing {

RunningLoop::RunningLoop(const Application& app, std::shared_ptr<MemoryBackend> backend)
    : state_(detail::ShellAccess::state(app).shared_from_this()), backend_(std::move(backend)) {
    backend_->set_events(state_.get());
    attached_ = true;
    // The callback holds its own shared reference to the state.
    turned(backend_->run_loop([state = state_] { state->on_ready(); }));
}

RunningLoop::~RunningLoop() {
    end();
}

void RunningLoop::turn() {
    if (attached_) {
        turned(backend_->run_loop([] {}));
    }
}

void RunningLoop::turned(int code) {
    if (code != MemoryBackend::idle_exit_code) {
        exit_code_ = code;
        end();
    }
}

// As Application::run ends its loop.
void RunningLoop::end() {
    // The flag makes end run once, so the destructor's call after an exit does nothing.
    if (attached_) {
        attached_ = false;
        backend_->set_events(nullptr);
        backend_->shut_down();
    }
}

std::optional<PluginCommands> plugin_commands(const AppShell& app, std::string_view key) {
    auto& state = detail::state_of(app);
    const auto plugin =
        key.starts_with("core:") ? state.builtins().find(key.substr(5)) : state.find_plugin(key);
    if (!plugin) {
        return std::nullopt;
    }
    PluginCommands commands{std::string(plugin->name()), std::nullopt};
    // Only a CommandTableSource plug-in gets a table; others keep nullopt.
    if (const auto* table = dynamic_cast<const detail::CommandTableSource*>(plugin.get())) {
        commands.table = table->command_names();
    }
    return commands;
}

}  // namespace vemmel::testing
