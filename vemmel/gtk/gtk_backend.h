#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "../core/backend.h"
#include "gobject_ptr.h"
#include "window_dialogs.h"

namespace vemmel::gtk {

class DesktopNotifications;
class GtkBackend;
class NativeTrayIcon;
class X11HotKeys;

// One top-level window with its web view.
struct NativeWindow {
    GtkBackend* backend = nullptr;
    WindowId id = 0;
    std::string label;
    GtkWindow* window = nullptr;        // owned by GTK's list of toplevels
    WebKitWebView* web_view = nullptr;  // owned by the window
    bool maximizable = true;
    bool resizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    Size logical_size;
    // Maximising a window of fixed size lifts the fixed size: window managers
    // refuse to maximise a window whose size hints pin its size.
    bool fixed_size_lifted = false;
    // The dialogs its pages opened; made with the first one.
    std::unique_ptr<WindowDialogs> page_dialogs;
};

// The real platform: GTK 3 and WebKitGTK on X11.
class GtkBackend : public Backend {
  public:
    GtkBackend();
    ~GtkBackend() override;

    Status initialize() override;
    void shut_down() override;
    int run_loop(std::function<void()> on_ready) override;
    void request_exit(int code) override;
    void post(std::function<void()> task) override;
    bool is_loop_thread() const override;

    Result<WindowId> create_window(const WindowDefinition& definition,
                                   const WebViewSetup& setup) override;
    Status destroy_window(WindowId window) override;
    Status show(WindowId window) override;
    Status hide(WindowId window) override;
    Status minimize(WindowId window) override;
    Status set_focus(WindowId window) override;
    Result<bool> is_visible(WindowId window) override;
    Result<bool> is_maximizable(WindowId window) override;
    Status set_maximizable(WindowId window, bool maximizable) override;
    Result<bool> is_resizable(WindowId window) override;
    Status set_resizable(WindowId window, bool resizable) override;
    Status maximize(WindowId window) override;
    Result<bool> is_maximized(WindowId window) override;
    Result<bool> is_fullscreen(WindowId window) override;
    Status set_fullscreen(WindowId window, bool fullscreen) override;
    Result<std::string> title(WindowId window) override;
    Status set_title(WindowId window, std::string_view title) override;
    Result<Size> inner_size(WindowId window) override;
    Result<Size> outer_size(WindowId window) override;
    Result<Position> outer_position(WindowId window) override;
    Status set_outer_position(WindowId window, Position position) override;
    Result<Monitor> current_monitor(WindowId window) override;
    Status eval_script(WindowId window, std::string_view script) override;
    Status eval_in_document(WindowId window, std::string_view document,
                            std::string_view script) override;
    Result<std::string> url(WindowId window) override;

    bool run_message_dialog(const MessageBoxRequest& request) override;
    void show_message_dialog(std::optional<WindowId> parent, const MessageBoxRequest& request,
                             std::function<void(bool)> on_answer) override;

    // System-wide hot keys (hotkeys_x11.cpp).
    Status register_hot_key(const HotKey& key, std::function<void(HotKeyState)> on_event) override;
    Status unregister_hot_key(const HotKey& key) override;
    // A modal dialog's nested loop must not run hot-key handlers; their
    // events wait until it ends.
    void hold_hot_keys(bool held);

    // GTK signal entry points.
    void window_close_requested(NativeWindow& native);
    void window_destroyed(NativeWindow& native);
    void page_load_changed(NativeWindow& native, WebKitLoadEvent load_event);
    void window_state_changed(NativeWindow& native, GdkWindowState state);

    BackendEvents* event_sink() const { return events(); }

    // Hands an event to the shell. While a modal dialog runs its own loop
    // the event waits, and comes after the handler that opened the dialog
    // has returned: that handler sees no other event meanwhile.
    void deliver(std::function<void()> delivery);

    // --- tray, processes, native web view ---
    Status create_tray_icon(const TrayIconData& description) override;
    Result<bool> is_tray_icon_shown(std::string_view id) override;
    void set_menu_item_checked(MenuId menu, std::string_view item, bool checked) override;
    Result<ChildProcess> start_process(std::string_view program,
                                       const std::vector<std::string>& arguments) override;
    Status with_webview(WindowId window, const NativeWebViewCallback& callback) override;

    // --- built-in window and web-view queries (windows.cpp) ---
    Result<std::vector<NamedMonitor>> monitors() override;
    Result<Position> cursor_position() override;
    Result<Position> inner_position(WindowId window) override;
    Result<bool> is_decorated(WindowId window) override;
    Result<bool> is_closable(WindowId window) override;
    Result<bool> is_minimizable(WindowId window) override;
    Result<bool> is_minimized(WindowId window) override;
    Result<bool> is_focused(WindowId window) override;
    Result<double> scale_factor(WindowId window) override;
    Result<Theme> theme(WindowId window) override;
    Status unmaximize(WindowId window) override;
    Result<Position> webview_position(WindowId window) override;
    Result<Size> webview_size(WindowId window) override;
    Status toggle_devtools(WindowId window) override;
    // --- page plug-ins: desktop notifications (notifications.cpp), file
    // dialogs (file_dialogs.cpp) ---
    void show_notification(const NotificationRequest& request,
                           std::function<void(Result<std::uint32_t>)> on_shown) override;
    void close_notification(std::uint32_t id) override;
    void show_file_dialog(WindowId parent, const FileDialogRequest& request,
                          std::function<void(Result<FileDialogAnswer>)> on_answer) override;
    // --- end page plug-ins ---

  private:
    Result<NativeWindow*> find(WindowId window);
    // Runs the operation on the window's native parts, or answers that the
    // window does not exist.
    template <class Operation>
    auto with_window(WindowId window, Operation operation)
        -> decltype(operation(std::declval<NativeWindow&>())) {
        auto native = find(window);
        if (!native.ok()) {
            return native.error();
        }
        return operation(**native);
    }
    WebKitWebContext* web_context(const WebViewSetup& setup);
    // The page dialogs of the window, or nothing when it is gone.
    WindowDialogs* page_dialogs(WindowId window);

    bool initialized_ = false;
    int modal_dialogs_ = 0;
    std::deque<std::function<void()>> held_deliveries_;
    void release_held_deliveries();
    GMainLoop* loop_ = nullptr;
    int exit_code_ = 0;
    bool exit_requested_ = false;
    std::thread::id loop_thread_;
    GObjectPtr<WebKitWebContext> web_context_;
    std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
    WindowId next_id_ = 1;

    // --- tray ---
    struct OfferedTrayIcon {
        std::string id;
        std::unique_ptr<NativeTrayIcon> icon;
    };
    std::vector<OfferedTrayIcon> tray_icons_;
    std::shared_ptr<X11HotKeys> hot_keys_;
    // --- page plug-ins ---
    std::shared_ptr<DesktopNotifications> notifications_;
};

}  // namespace vemmel::gtk
