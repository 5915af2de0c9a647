#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "ipc/new_window.h"
#include "tray/menu_state.h"
#include "vemmel/builder.h"
#include "vemmel/context.h"
#include "worker_pool.h"

namespace vemmel::plugins {
class BuiltinPlugins;
}

namespace vemmel::detail {

struct WindowRecord {
    std::string label;
    WindowId id;
};

// The program's handlers, as the builder collected them.
struct AppHandlers {
    SetupHandler setup;
    std::vector<WindowEventHandler> window_events;
    std::shared_ptr<PageLoadHandler> page_load;
    CommandDispatcher commands;
};

// Everything the running application holds. Handlers reach it through
// AppShell and WebWindow handles.
class AppState : public BackendEvents, public std::enable_shared_from_this<AppState> {
    struct Made {};

  public:
    // The application with its built-in plug-ins linked to it.
    static std::shared_ptr<AppState> create(std::shared_ptr<Backend> backend, ShellContext context,
                                            AppHandlers handlers);
    AppState(Made, std::shared_ptr<Backend> backend, ShellContext context, AppHandlers handlers);
    ~AppState() override;

    Backend& backend() { return *backend_; }
    const ShellContext& context() const { return context_; }
    AppShell handle() { return AppShell(shared_from_this()); }

    // Plug-ins, in registration order.
    void add_plugin(std::shared_ptr<Plugin> plugin);
    std::vector<std::string> plugin_names() const;
    std::shared_ptr<Plugin> find_plugin(std::string_view name) const;
    // The registered plug-in of that type, for the service it offers.
    template <class P>
    std::shared_ptr<P> find_plugin() const {
        const std::lock_guard lock(mutex_);
        for (const auto& plugin : plugins_) {
            if (auto found = std::dynamic_pointer_cast<P>(plugin)) {
                return found;
            }
        }
        return nullptr;
    }

    std::optional<WebWindow> find_window(std::string_view label);
    std::optional<WebWindow> find_window(WindowId id);

    // Where AppShell::spawn runs its tasks.
    WorkerPool& background() { return background_; }

    // The loop's ready report: create the configured windows, then set up.
    void on_ready();

    void on_window_event(WindowId window, WindowEvent& event) override;
    void on_page_load(WindowId window, const PageLoadInfo& info) override;
    // Embedded local pages, served from the context's asset provider.
    Result<LocalResponse> serve_local_page(std::string_view address) override;
    // Page commands: classify the caller, check access, route.
    void on_page_message(WindowId window, IncomingPageMessage message,
                         PageAnswerSender reply) override;
    // New windows: the engine's request goes the way of the shell plug-in's
    // open, sent by the frame that announced it just before.
    void on_new_window_intent(WindowId window, NewWindowIntent intent) override;
    void on_new_window_request(WindowId window, const NewWindowRequest& request) override;
    void on_frame_navigation(WindowId window, const FrameNavigation& navigation) override;

    // The window's top document went; every plug-in lets go of it.
    void page_gone(WindowId window);

    // Folders for the engine's profile, named after the identifier.
    WebViewSetup webview_setup() const;

    // The tray icons and menus the application keeps.
    TrayRegistry& tray() { return tray_; }
    // The menu layer: reverses a check item's mark, then delivers the choice
    // to every menu listener.
    void on_menu_item_activated(MenuId menu, std::string_view item) override;
    void on_tray_pointer_event(const TrayPointerEvent& event) override;

    // The shell's own plug-ins, apart from the application's.
    plugins::BuiltinPlugins& builtins() { return *builtins_; }

  private:
    // The access check, then the plug-in or the application's dispatcher.
    void route(PageMessage message, CommandReply reply);

    std::unique_ptr<plugins::BuiltinPlugins> builtins_;
    std::shared_ptr<Backend> backend_;
    ShellContext context_;
    AppHandlers handlers_;
    // Threads for short tasks; a task waiting on a dialog holds none of them.
    WorkerPool background_{4};
    TrayRegistry tray_;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Plugin>> plugins_;
    std::vector<WindowRecord> windows_;
    NewWindowIntents new_window_intents_;  // the loop thread's alone
};

}  // namespace vemmel::detail
