#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vemmel/app_shell.h"
#include "vemmel/context.h"
#include "vemmel/events.h"
#include "vemmel/page_command.h"
#include "vemmel/plugin.h"
#include "vemmel/result.h"

namespace vemmel {

class Backend;

namespace detail {
struct ShellAccess;
}

using SetupHandler = std::function<Status(AppShell&)>;
using WindowEventHandler = std::function<void(const WebWindow&, WindowEvent&)>;
using PageLoadHandler = std::function<void(const WebView&, const PageLoadInfo&)>;
// Answers true when it has handled (and answered) the call.
using CommandDispatcher = std::function<bool(PageCommandCall)>;

// The text that a failed shell start begins with.
inline constexpr std::string_view startup_failure_message =
    "error while running vemmel application";

// A built application whose event loop has not run yet.
class Application {
  public:
    explicit Application(std::shared_ptr<detail::AppState> state);
    Application(Application&&) noexcept;
    Application& operator=(Application&&) noexcept;
    ~Application();

    AppShell handle() const;

    // Runs the event loop on the calling thread: creates the configured
    // windows and runs set-up on its ready report, and answers the code that
    // ended the loop. A failed set-up is a fatal stop.
    int run();

  private:
    friend struct detail::ShellAccess;
    std::shared_ptr<detail::AppState> state_;
};

class Builder {
  public:
    Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;
    ~Builder();

    // Keeps registration order; a name registered again drops the earlier
    // plug-in and goes to the end.
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupHandler handler);
    Builder& on_window_event(WindowEventHandler handler);
    Builder& on_page_load(PageLoadHandler handler);
    Builder& invoke_handler(CommandDispatcher dispatcher);
    // The platform to run on; the default is the one linked into the binary.
    Builder& backend(std::shared_ptr<Backend> backend);

    std::vector<std::string> plugin_names() const;

    // Builds the application and initialises its plug-ins.
    Result<Application> build(ShellContext context) &&;

    // Builds, runs the event loop and ends the process with the loop's exit
    // code. Returns only when building fails.
    Status run(ShellContext context) &&;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The platform the binary was linked with.
std::shared_ptr<Backend> default_backend();

}  // namespace vemmel
