#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets/local_pages.h"
#include "plugins/requests.h"
#include "vemmel/config.h"
#include "vemmel/dialogs.h"
#include "vemmel/events.h"
#include "vemmel/geometry.h"
#include "vemmel/hot_keys.h"
#include "vemmel/image.h"
#include "vemmel/menu.h"
#include "vemmel/native_webview.h"
#include "vemmel/page_command.h"
#include "vemmel/process.h"
#include "vemmel/result.h"
#include "vemmel/tray.h"

namespace vemmel {

using WindowId = std::uint64_t;

// What a web view needs besides its window definition.
struct WebViewSetup {
    // Scripts run at document start in every page, in this order.
    std::vector<std::string> user_scripts;
    // The engine's profile and cache folders; empty when no private folder
    // could be had, and then the engine keeps nothing.
    std::string data_directory;
    std::string cache_directory;
    std::optional<TrustedCertificate> trusted_certificate;
    // The window's icon; the platform's own when absent.
    std::optional<ImageView> icon;
};

// --- page commands -----------------------------------------------------------
// Where a message from a web view comes from, as the platform tells it.
struct PageSender {
    std::string page_address;  // the address the web view reports
    // The frame that sent it, when the platform can tell it apart from the
    // top document: its own address and serialised origin.
    std::optional<std::string> frame_address;
    std::optional<std::string> frame_origin;
    // The sending document's token, as its bridge reports it.
    std::string document;
};

// A page command as the platform receives it from a web view.
struct IncomingPageMessage {
    std::string request;  // the page bridge's request text, unparsed
    PageSender sender;
};

// The web engine's request for a new window (window.open, a link or form
// aimed at a window that does not exist), which names no frame. The platform
// opens no window for it.
struct NewWindowRequest {
    std::string address;
    bool form = false;  // a form's submission, whose query is the form's data
};

// A frame's word, through the shell's bridge, that it is about to make such a
// request: it is what tells whose request the engine's is.
struct NewWindowIntent {
    std::string address;  // for a form, its action
    bool form = false;
    PageSender sender;
};
// --- end page commands -------------------------------------------------------

// --- built-in window queries -------------------------------------------------
// A monitor as the desktop names it, in physical pixels.
struct NamedMonitor {
    std::string name;
    Monitor monitor;
    bool primary = false;
};
// --- end built-in window queries ---------------------------------------------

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

    // --- embedded local pages ---
    // A request of the local origin, by its full address. An error is
    // answered to the page as a failed load.
    virtual Result<LocalResponse> serve_local_page(std::string_view address) {
        (void)address;
        return make_error("not supported by this platform");
    }
    // --- end of embedded local pages ---
    // --- tray ---
    // The user chose an item of a menu shown with a tray icon.
    virtual void on_menu_item_activated(MenuId menu, std::string_view item) {
        (void)menu;
        (void)item;
    }
    // A pointer event on a tray icon; `event.id` names the icon.
    virtual void on_tray_pointer_event(const TrayPointerEvent& event) { (void)event; }
    // --- page commands -------------------------------------------------------
    // A page command from the window's web view. `reply` takes the answer,
    // once, from any thread; the platform brings it back to the page.
    virtual void on_page_message(WindowId window, IncomingPageMessage message,
                                 PageAnswerSender reply) {
        (void)window;
        (void)message;
        reply(make_error("page commands are not supported by this shell"));
    }
    // A frame of the window's page is about to ask for a new window; the
    // engine's request comes after it.
    virtual void on_new_window_intent(WindowId window, NewWindowIntent intent) {
        (void)window;
        (void)intent;
    }
    // The engine asks for a new window, which the platform has refused.
    virtual void on_new_window_request(WindowId window, const NewWindowRequest& request) {
        (void)window;
        (void)request;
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

    // Connects to the platform (the display) before anything else; on the
    // thread that will run the loop.
    virtual Status initialize() { return success(); }
    // Cleans up after the loop has ended, before the process exits.
    virtual void shut_down() {}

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
    // Iconifies the window: the window manager keeps offering it (a task bar
    // entry) where a hidden window would be gone from the desktop.
    virtual Status minimize(WindowId window) = 0;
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
    // Evaluates the script in the window's top document, beside the shell's
    // bridge, only while that is the document with this token: a call for a
    // document that is gone reaches no other.
    virtual Status eval_in_document(WindowId window, std::string_view document,
                                    std::string_view script) = 0;
    virtual Result<std::string> url(WindowId window) = 0;

    // Message dialogs. `run_message_dialog` shows a modal dialog without a
    // parent and returns its answer; `show_message_dialog` shows one without
    // waiting and reports the answer on the event-loop thread. True means OK
    // was chosen. A dialog with a parent window belongs to it: it shows only
    // while the parent does, and comes back as it was when the parent shows
    // again. No dialog is kept above other programs' windows.
    virtual bool run_message_dialog(const MessageBoxRequest& request) = 0;
    virtual void show_message_dialog(std::optional<WindowId> parent,
                                     const MessageBoxRequest& request,
                                     std::function<void(bool)> on_answer) = 0;

    // --- tray, menus, processes, native web view, background work ---
    // Menu items and menus are portable data that a platform renders when a
    // tray icon shows them; a platform may still refuse to make one.
    virtual Status create_menu_item(const MenuItemData& item) {
        (void)item;
        return success();
    }
    virtual Status create_menu(const MenuData& menu) {
        (void)menu;
        return success();
    }
    // Offers a tray icon with its menu to the desktop's tray, also to a tray
    // that starts later; fails only where no kind of tray could ever show it.
    // Choices arrive through `on_menu_item_activated` without changing any
    // check mark; pointer events through `on_tray_pointer_event`.
    virtual Status create_tray_icon(const TrayIconData& description) {
        (void)description;
        return make_error("not supported by this platform");
    }
    // Whether a tray on the desktop shows the icon now. A built icon waits
    // for a tray that appears later, so it may be shown, then not, then again.
    virtual Result<bool> is_tray_icon_shown(std::string_view id) {
        (void)id;
        return make_error("not supported by this platform");
    }
    // Renders a check mark that the menu layer has changed.
    virtual void set_menu_item_checked(MenuId menu, std::string_view item, bool checked) {
        (void)menu;
        (void)item;
        (void)checked;
    }
    // Starts a program found on PATH with these arguments, without a shell
    // and without waiting; the platform reaps it when it ends.
    virtual Result<ChildProcess> start_process(std::string_view program,
                                               const std::vector<std::string>& arguments) {
        (void)program;
        (void)arguments;
        return make_error("not supported by this platform");
    }
    // Runs the callback at once with the window's native web view.
    virtual Status with_webview(WindowId window, const NativeWebViewCallback& callback) {
        (void)window;
        (void)callback;
        return make_error("not supported by this platform");
    }
    // A task of the background runtime starts or ends. Callable from any
    // thread.
    virtual void background_task_started() {}
    virtual void background_task_finished() {}
    // --- system-wide hot keys -------------------------------------------
    // Grabs the key for the whole desktop. `on_event` runs on the event-loop
    // thread: once when the key goes down (holding it gives no repeats) and
    // once when it goes up. Fails when the key is already registered here or
    // another program holds it.
    virtual Status register_hot_key(const HotKey& key, std::function<void(HotKeyState)> on_event) {
        (void)key;
        (void)on_event;
        return make_error("not supported by this platform");
    }
    // Gives the key back to the desktop.
    virtual Status unregister_hot_key(const HotKey& key) {
        (void)key;
        return make_error("not supported by this platform");
    }

    // --- built-in window and web-view queries ------------------------------
    // Every monitor of the desktop, in the desktop's order.
    virtual Result<std::vector<NamedMonitor>> monitors() {
        return make_error("not supported by this platform");
    }
    // The pointer on the desktop, in physical pixels.
    virtual Result<Position> cursor_position() {
        return make_error("not supported by this platform");
    }
    // The top-left corner of the window's content area on the desktop.
    virtual Result<Position> inner_position(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<bool> is_decorated(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<bool> is_closable(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<bool> is_minimizable(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<bool> is_minimized(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<bool> is_focused(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<double> scale_factor(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    // The theme the window is drawn in.
    virtual Result<Theme> theme(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Status unmaximize(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    // The web view inside its window, in physical pixels.
    virtual Result<Position> webview_position(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    virtual Result<Size> webview_size(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    // Opens the web engine's inspector, or closes it when it is open; an
    // error when the web view's developer extras are off.
    virtual Status toggle_devtools(WindowId window) {
        (void)window;
        return make_error("not supported by this platform");
    }
    // --- end built-in window and web-view queries --------------------------
    // --- page plug-ins: desktop notifications and file dialogs ---------------
    // Shows a desktop notification; `on_shown` gets the server's id for it,
    // or an error (no notification server, say), on the event-loop thread.
    virtual void show_notification(const NotificationRequest& request,
                                   std::function<void(Result<std::uint32_t>)> on_shown) {
        (void)request;
        on_shown(make_error("not supported by this platform"));
    }
    // Takes a notification shown with that id off the desktop.
    virtual void close_notification(std::uint32_t id) { (void)id; }
    // Shows a file dialog over the window without waiting; `on_answer` gets
    // the chosen paths (nothing when cancelled) on the event-loop thread. The
    // dialog belongs to the window as a message dialog with a parent does.
    virtual void show_file_dialog(WindowId parent, const FileDialogRequest& request,
                                  std::function<void(Result<FileDialogAnswer>)> on_answer) {
        (void)parent;
        (void)request;
        on_answer(make_error("not supported by this platform"));
    }
    // --- end page plug-ins ---------------------------------------------------

    // --- sleeping ---------------------------------------------------------
    // Blocks the calling thread; callable from any thread.
    virtual void sleep_current_thread(std::chrono::nanoseconds duration) {
        std::this_thread::sleep_for(duration);
    }

  protected:
    BackendEvents* events() const { return events_; }

  private:
    BackendEvents* events_ = nullptr;
};

}  // namespace vemmel
