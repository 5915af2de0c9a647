/*
 * Collects plug-ins, handlers and an optional backend in Parts, then consumes them in build. build
 * initialises the backend and moves the handlers into a new AppState. It then sets up each plug-in
 * in order with the application's handle, registering it only once its setup succeeds.
 * Application::run connects the state to the backend's events and runs the loop, with on_ready as
 * the start callback. It then tears down the worker pool, the event link and the backend, in that
 * order.
 */
#include "vemmel/builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app_state.h"

namespace vemmel {

// Without calls to the builder, setup succeeds doing nothing and the dispatcher answers false for
// every command.
struct Builder::Parts {
    std::vector<std::unique_ptr<Plugin>> plugins;
    SetupHandler setup = [](AppShell&) { return success(); };
    std::vector<WindowEventHandler> window_event_handlers;
    std::shared_ptr<PageLoadHandler> page_load_handler;
    CommandDispatcher dispatcher = [](PageCommandCall) { return false; };
    std::shared_ptr<Backend> backend;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

// A plug-in with the same name as a registered one replaces it and moves to the end. A, B, then a
// second A gives B, A.
Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    std::erase_if(parts_->plugins,
                  [&](const auto& existing) { return existing->name() == plugin->name(); });
    parts_->plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHandler handler) {
    parts_->setup = std::move(handler);
    return *this;
}

// Window event handlers accumulate. Setup, the page load handler and the dispatcher keep only the
// last one given.
Builder& Builder::on_window_event(WindowEventHandler handler) {
    parts_->window_event_handlers.push_back(std::move(handler));
    return *this;
}

Builder& Builder::on_page_load(PageLoadHandler handler) {
    parts_->page_load_handler = std::make_shared<PageLoadHandler>(std::move(handler));
    return *this;
}

Builder& Builder::invoke_handler(CommandDispatcher dispatcher) {
    parts_->dispatcher = std::move(dispatcher);
    return *this;
}

Builder& Builder::backend(std::shared_ptr<Backend> backend) {
    parts_->backend = std::move(backend);
    return *this;
}

std::vector<std::string> Builder::plugin_names() const {
    std::vector<std::string> names;
    for (const auto& plugin : parts_->plugins) {
        names.emplace_back(plugin->name());
    }
    return names;
}

// The backend falls back to default_backend() and is initialised before the state exists. A
// failure here returns before any plug-in is set up.
Result<Application> Builder::build(ShellContext context) && {
    auto backend = parts_->backend ? parts_->backend : default_backend();
    if (!backend) {
        return make_error("no platform backend is available");
    }
    VEMMEL_TRY(backend->initialize());
    auto state = detail::AppState::create(
        std::move(backend), std::move(context),
        detail::AppHandlers{std::move(parts_->setup), std::move(parts_->window_event_handlers),
                            std::move(parts_->page_load_handler), std::move(parts_->dispatcher)});

    auto app = state->handle();
    // A plug-in joins the state only after its own setup succeeds, so during setup it sees only
    // the earlier ones. The first failure ends the build, and later plug-ins are never set up.
    for (auto& plugin : parts_->plugins) {
        std::shared_ptr<Plugin> shared = std::move(plugin);
        if (auto status = shared->setup(app); !status.ok()) {
            return make_error("plugin " + std::string(shared->name()) +
                              " failed to initialize: " + status.error().text);
        }
        state->add_plugin(std::move(shared));
    }
    parts_->plugins.clear();
    return Application(std::move(state));
}

// Returns only when the build fails. Otherwise the loop's exit code ends the process, after
// standard output and error are flushed.
Status Builder::run(ShellContext context) && {
    VEMMEL_TRY_ASSIGN(auto built, std::move(*this).build(std::move(context)));
    const int code = built.run();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

Application::Application(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

AppShell Application::handle() const {
    return state_->handle();
}

int Application::run() {
    auto& backend = state_->backend();
    // Events are connected before the loop starts, so the platform's calls reach the state. The
    // start callback holds its own reference to the state.
    backend.set_events(state_.get());
    const int code = backend.run_loop([state = state_] { state->on_ready(); });
    // The background tasks end before the platform goes; their waits on the
    // stopped loop have ended.
    state_->background().shut_down();
    // The event link is cleared after the worker pool has stopped and before the backend shuts
    // down.
    backend.set_events(nullptr);
    backend.shut_down();
    return code;
}

}  // namespace vemmel
