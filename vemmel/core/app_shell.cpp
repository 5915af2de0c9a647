/*
 * Implements the shell and window handles, which hold the shared AppState and pass requests to its
 * backend. Window operations go through on_loop to call_on_loop, so they run on the event-loop
 * thread and return the platform's answer. run_on_loop posts without waiting when called off the
 * loop. spawn runs a task on the background pool and brackets it with started and finished reports
 * to the platform. Plug-ins are set up against a copy of the shell before they are stored.
 */
#include "vemmel/app_shell.h"

#include "app_state.h"
#include "on_loop.h"
#include "vemmel/plugin.h"

namespace vemmel {
namespace {

// The platform runs window operations on the event-loop thread only; a call
// from another thread waits there for its answer.
template <class Operation>
auto on_loop(detail::AppState& state, Operation operation) {
    using Answer = decltype(operation());
    // Answer is the operation's own return type, so Status and each Result<T> pass through
    // unchanged.
    return detail::call_on_loop<Answer>(state.backend(), std::function<Answer()>(operation));
}

}  // namespace

std::optional<WebWindow> AppShell::get_window(std::string_view label) const {
    return state_->find_window(label);
}

void AppShell::exit(int code) const {
    run_on_loop([state = state_, code] { state->backend().request_exit(code); });
}

Status AppShell::register_plugin(std::unique_ptr<Plugin> plugin) const {
    std::shared_ptr<Plugin> shared = std::move(plugin);
    AppShell self = *this;
    // Set-up runs before the plug-in is stored; add_plugin then replaces any plug-in of the same
    // name.
    VEMMEL_TRY(shared->setup(self));
    state_->add_plugin(std::move(shared));
    return success();
}

std::vector<std::string> AppShell::plugin_names() const {
    return state_->plugin_names();
}

const ShellConfig& AppShell::config() const {
    return state_->context().config;
}
const ProductInfo& AppShell::product() const {
    return state_->context().product;
}
std::optional<ImageView> AppShell::default_window_icon() const {
    return state_->context().default_window_icon;
}

Status AppShell::spawn(std::function<void()> task) const {
    // The platform learns of pending work, so a loop that ends when idle
    // waits for it.
    state_->backend().background_task_started();
    // The task holds its own reference to the state, so the state stays alive while the task runs
    // on the pool.
    auto queued = state_->background().submit([state = state_, task = std::move(task)] {
        struct Finished {
            detail::AppState& state;
            // The finished report sits in a destructor, so it is sent even when the task leaves by
            // an exception, keeping started and finished paired.
            ~Finished() { state.backend().background_task_finished(); }
        } finished{*state};
        task();
    });
    if (!queued.ok()) {
        // A task that was never queued will never run its finished report, so the count is undone
        // here.
        state_->backend().background_task_finished();
    }
    return queued;
}

void AppShell::run_on_loop(std::function<void()> task) const {
    if (state_->backend().is_loop_thread()) {
        // On the loop thread the task runs inline, before this returns; elsewhere it runs later
        // and is not waited for.
        task();
        return;
    }
    state_->backend().post(std::move(task));
}

bool AppShell::on_loop_thread() const {
    return state_->backend().is_loop_thread();
}

void AppShell::sleep_current_thread(std::chrono::nanoseconds duration) const {
    state_->backend().sleep_current_thread(duration);
}

Status WebWindow::show() const {
    return on_loop(*state_, [&] { return state_->backend().show(id_); });
}
Status WebWindow::hide() const {
    return on_loop(*state_, [&] { return state_->backend().hide(id_); });
}
Status WebWindow::minimize() const {
    return on_loop(*state_, [&] { return state_->backend().minimize(id_); });
}
Status WebWindow::set_focus() const {
    return on_loop(*state_, [&] { return state_->backend().set_focus(id_); });
}
Result<bool> WebWindow::is_visible() const {
    return on_loop(*state_, [&] { return state_->backend().is_visible(id_); });
}
Result<bool> WebWindow::is_maximizable() const {
    return on_loop(*state_, [&] { return state_->backend().is_maximizable(id_); });
}
Status WebWindow::set_maximizable(bool maximizable) const {
    return on_loop(*state_, [&] { return state_->backend().set_maximizable(id_, maximizable); });
}
Result<bool> WebWindow::is_resizable() const {
    return on_loop(*state_, [&] { return state_->backend().is_resizable(id_); });
}
Status WebWindow::set_resizable(bool resizable) const {
    return on_loop(*state_, [&] { return state_->backend().set_resizable(id_, resizable); });
}
Status WebWindow::maximize() const {
    return on_loop(*state_, [&] { return state_->backend().maximize(id_); });
}
Result<bool> WebWindow::is_maximized() const {
    return on_loop(*state_, [&] { return state_->backend().is_maximized(id_); });
}
Result<bool> WebWindow::is_fullscreen() const {
    return on_loop(*state_, [&] { return state_->backend().is_fullscreen(id_); });
}
Status WebWindow::set_fullscreen(bool fullscreen) const {
    return on_loop(*state_, [&] { return state_->backend().set_fullscreen(id_, fullscreen); });
}
Result<std::string> WebWindow::title() const {
    return on_loop(*state_, [&] { return state_->backend().title(id_); });
}
Status WebWindow::set_title(std::string_view title) const {
    return on_loop(*state_, [&] { return state_->backend().set_title(id_, title); });
}
Result<Size> WebWindow::inner_size() const {
    return on_loop(*state_, [&] { return state_->backend().inner_size(id_); });
}
Result<Size> WebWindow::outer_size() const {
    return on_loop(*state_, [&] { return state_->backend().outer_size(id_); });
}
Result<Position> WebWindow::outer_position() const {
    return on_loop(*state_, [&] { return state_->backend().outer_position(id_); });
}
Status WebWindow::set_outer_position(Position position) const {
    return on_loop(*state_, [&] { return state_->backend().set_outer_position(id_, position); });
}
Result<Monitor> WebWindow::current_monitor() const {
    return on_loop(*state_, [&] { return state_->backend().current_monitor(id_); });
}
Status WebWindow::eval(std::string_view script) const {
    return on_loop(*state_, [&] { return state_->backend().eval_script(id_, script); });
}
Result<std::string> WebWindow::url() const {
    return on_loop(*state_, [&] { return state_->backend().url(id_); });
}

Status WebWindow::with_webview(NativeWebViewCallback callback) const {
    auto& backend = state_->backend();
    if (backend.is_loop_thread()) {
        return backend.with_webview(id_, callback);
    }
    // Off the loop the call returns before the callback runs, so the state and id are captured by
    // value. The backend's status is discarded, and success here only means the callback was
    // posted.
    backend.post([state = state_, id = id_, callback = std::move(callback)] {
        (void)state->backend().with_webview(id, callback);
    });
    return success();
}

}  // namespace vemmel
