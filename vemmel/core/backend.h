#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/config.h"
#include "vemmel/events.h"
#include "vemmel/geometry.h"
#include "vemmel/page_command.h"
#include "vemmel/result.h"

namespace vemmel {

using WindowId = std::uint64_t;

// What a web view needs besides its window definition.
struct WebViewSetup {
    // Scripts run at document start in every page, in this order.
    std::vector<std::string> user_scripts;
    // The engine's profile and cache folders; empty keeps the engine's own.
    std::string data_directory;
    std::string cache_directory;
    std::optional<TrustedCertificate> trusted_certificate;
};

// --- page commands -----------------------------------------------------------
// A page command as the platform receives it from a web view.
struct IncomingPageMessage {
    std::string request;       // the page bridge's request text, unparsed
    std::string page_address;  // the address the web view reports
    // The frame that sent it, when the platform can tell it apart from the
    // top document: its own address and serialised origin.
    std::optional<std::string> frame_address;
    std::optional<std::string> frame_origin;
};
// --- end page commands -------------------------------------------------------

// Calls from the platform into the shell's core. All of them arrive on the
// event-loop thread.
class BackendEvents {
  public:
    virtual ~BackendEvents() = default;

    // Every event of every window; a close request may come back vetoed.
    virtual void on_window_event(WindowId window, WindowEvent& event) = 0;
    // Each time a web view starts loading content and when its navigation
    // has completed, with the view's address at that moment.
    virtual void on_page_load(WindowId window, const PageLoadInfo& info) = 0;

    // --- page commands -------------------------------------------------------
    // A page command from the window's web view. `reply` takes the answer,
    // once, from any thread; the platform brings it back to the page.
    virtual void on_page_message(WindowId window, IncomingPageMessage message,
                                 PageAnswerSender reply) {
        (void)window;
        (void)message;
        reply(make_error("page commands are not supported by this shell"));
    }
    // --- end page commands ---------------------------------------------------
};

// Everything native the shell drives. The GTK backend is the real one; the
// in-memory one records operations for tests. Unless a method says otherwise
// it is called on the event-loop thread only.
class Backend {
  public:
    virtual ~Backend() = default;

    void set_events(BackendEvents* events) { events_ = events; }

    // Runs the loop on the calling thread, which becomes the event-loop
    // thread. `on_ready` runs once inside the loop before anything else.
    // Answers the code given to `request_exit`.
    virtual int run_loop(std::function<void()> on_ready) = 0;
    // Ends the loop with this code after the current callback returns.
    virtual void request_exit(int code) = 0;
    // Runs the task on the event-loop thread. Callable from any thread.
    virtual void post(std::function<void()> task) = 0;
    // True on the event-loop thread. Callable from any thread.
    virtual bool is_loop_thread() const = 0;

    virtual Result<WindowId> create_window(const WindowDefinition& definition,
                                           const WebViewSetup& setup) = 0;
    // Destroys the window without a close request.
    virtual Status destroy_window(WindowId window) = 0;

    virtual Status show(WindowId window) = 0;
    virtual Status hide(WindowId window) = 0;
    virtual Status set_focus(WindowId window) = 0;
    virtual Result<bool> is_visible(WindowId window) = 0;
    virtual Result<bool> is_maximizable(WindowId window) = 0;
    virtual Status set_maximizable(WindowId window, bool maximizable) = 0;
    virtual Result<bool> is_resizable(WindowId window) = 0;
    virtual Status set_resizable(WindowId window, bool resizable) = 0;
    virtual Status maximize(WindowId window) = 0;
    virtual Result<bool> is_maximized(WindowId window) = 0;
    virtual Result<bool> is_fullscreen(WindowId window) = 0;
    virtual Status set_fullscreen(WindowId window, bool fullscreen) = 0;
    virtual Result<std::string> title(WindowId window) = 0;
    virtual Status set_title(WindowId window, std::string_view title) = 0;
    virtual Result<Size> inner_size(WindowId window) = 0;
    virtual Result<Size> outer_size(WindowId window) = 0;
    virtual Result<Position> outer_position(WindowId window) = 0;
    virtual Status set_outer_position(WindowId window, Position position) = 0;
    virtual Result<Monitor> current_monitor(WindowId window) = 0;
    virtual Status eval_script(WindowId window, std::string_view script) = 0;
    virtual Result<std::string> url(WindowId window) = 0;

  protected:
    BackendEvents* events() const { return events_; }

  private:
    BackendEvents* events_ = nullptr;
};

}  // namespace vemmel
