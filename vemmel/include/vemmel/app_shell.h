#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/config.h"
#include "vemmel/geometry.h"
#include "vemmel/image.h"
#include "vemmel/native_webview.h"
#include "vemmel/product.h"
#include "vemmel/result.h"

namespace vemmel {

namespace detail {
class AppState;
struct ShellAccess;
}  // namespace detail

class Plugin;
class WebWindow;

// The running application, as handed to every handler. A cheap handle: copies
// refer to the same application.
class AppShell {
  public:
    explicit AppShell(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}

    // The window with this label, or nothing when there is none.
    std::optional<WebWindow> get_window(std::string_view label) const;

    // Asks the event loop to end with this code once the current handler has
    // returned.
    void exit(int code) const;

    // Runs the plug-in's set-up and adds it; on a set-up error the plug-in is
    // not added and the error is returned.
    Status register_plugin(std::unique_ptr<Plugin> plugin) const;

    // Names of the registered plug-ins, in registration order.
    std::vector<std::string> plugin_names() const;

    const ShellConfig& config() const;
    const ProductInfo& product() const;
    std::optional<ImageView> default_window_icon() const;

    // Queues the task on the shell's background runtime; an error once the
    // application has ended. Tasks run in order on a few threads; one that
    // waits in a blocking dialog holds none of them.
    Status spawn(std::function<void()> task) const;

    // Runs the task on the event-loop thread; at once when called there.
    void run_on_loop(std::function<void()> task) const;
    bool on_loop_thread() const;

    // Blocks the calling thread for the duration.
    void sleep_current_thread(std::chrono::nanoseconds duration) const;

  private:
    friend struct detail::ShellAccess;
    std::shared_ptr<detail::AppState> state_;
};

// A top-level window with its web view. Every operation answers an error when
// the window no longer exists.
class WebWindow {
  public:
    WebWindow(std::shared_ptr<detail::AppState> state, std::uint64_t id, std::string label)
        : state_(std::move(state)), id_(id), label_(std::move(label)) {}

    const std::string& label() const { return label_; }
    std::uint64_t id() const { return id_; }
    AppShell app() const { return AppShell(state_); }

    Status show() const;
    Status hide() const;
    // Iconifies the window; the window manager offers it back (a task bar
    // entry, for one).
    Status minimize() const;
    Status set_focus() const;
    Result<bool> is_visible() const;

    Result<bool> is_maximizable() const;
    Status set_maximizable(bool maximizable) const;
    Result<bool> is_resizable() const;
    Status set_resizable(bool resizable) const;
    Status maximize() const;
    Result<bool> is_maximized() const;
    Result<bool> is_fullscreen() const;
    Status set_fullscreen(bool fullscreen) const;

    Result<std::string> title() const;
    Status set_title(std::string_view title) const;

    Result<Size> inner_size() const;
    Result<Size> outer_size() const;
    Result<Position> outer_position() const;
    Status set_outer_position(Position position) const;
    // The monitor nearest to the window.
    Result<Monitor> current_monitor() const;

    // Evaluates a script in the window's page without waiting for its value.
    Status eval(std::string_view script) const;
    // The address the web view shows now.
    Result<std::string> url() const;

    // Runs the callback with the window's native web view on the event-loop
    // thread: at once when called there, otherwise posted without waiting.
    Status with_webview(NativeWebViewCallback callback) const;

  private:
    friend struct detail::ShellAccess;
    std::shared_ptr<detail::AppState> state_;
    std::uint64_t id_;
    std::string label_;
};

// The web view that reported an event; it lives in one window.
class WebView {
  public:
    explicit WebView(WebWindow window) : window_(std::move(window)) {}
    const WebWindow& window() const { return window_; }
    Status eval(std::string_view script) const { return window_.eval(script); }

  private:
    WebWindow window_;
};

}  // namespace vemmel
