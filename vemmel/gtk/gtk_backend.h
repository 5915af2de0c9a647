#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "backend.h"
#include "delivery_gate.h"
#include "owned.h"
#include "parentless_dialogs.h"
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

  private:
    // Event loop (gtk_backend.cpp).
    Status initialize_impl() override;
    void shut_down_impl() override;
    int run_loop_impl(std::function<void()> on_ready) override;
    void request_exit_impl(int code) override;
    void post_impl(std::function<void()> task) override;
    bool is_loop_thread_impl() const override;

    // Windows and web views (windows.cpp, native_webview.cpp).
    bool has_window_impl(WindowId window) const override;
    Result<WindowId> create_window_impl(const WindowDefinition& definition,
                                        const WebViewSetup& setup) override;
    Status destroy_window_impl(WindowId window) override;
    Status show_impl(WindowId window) override;
    Status hide_impl(WindowId window) override;
    Status minimize_impl(WindowId window) override;
    Status maximize_impl(WindowId window) override;
    Status unmaximize_impl(WindowId window) override;
    Status set_focus_impl(WindowId window) override;
    Status set_fullscreen_impl(WindowId window, bool fullscreen) override;
    Status set_maximizable_impl(WindowId window, bool maximizable) override;
    Status set_resizable_impl(WindowId window, bool resizable) override;
    Status set_title_impl(WindowId window, std::string_view title) override;
    Result<bool> is_visible_impl(WindowId window) override;
    Result<bool> is_focused_impl(WindowId window) override;
    Result<bool> is_minimized_impl(WindowId window) override;
    Result<bool> is_maximized_impl(WindowId window) override;
    Result<bool> is_fullscreen_impl(WindowId window) override;
    Result<bool> is_decorated_impl(WindowId window) override;
    Result<bool> is_closable_impl(WindowId window) override;
    Result<bool> is_minimizable_impl(WindowId window) override;
    Result<bool> is_maximizable_impl(WindowId window) override;
    Result<bool> is_resizable_impl(WindowId window) override;
    Result<std::string> title_impl(WindowId window) override;
    Result<Theme> theme_impl(WindowId window) override;
    Result<Size> inner_size_impl(WindowId window) override;
    Result<Size> outer_size_impl(WindowId window) override;
    Result<Position> inner_position_impl(WindowId window) override;
    Result<Position> outer_position_impl(WindowId window) override;
    Status set_outer_position_impl(WindowId window, Position position) override;
    Result<double> scale_factor_impl(WindowId window) override;
    Result<Monitor> current_monitor_impl(WindowId window) override;
    Result<std::vector<NamedMonitor>> monitors_impl() override;
    Result<Position> cursor_position_impl() override;
    Result<std::string> url_impl(WindowId window) override;
    Status eval_script_impl(WindowId window, std::string_view script) override;
    Status eval_in_document_impl(WindowId window, std::string_view document,
                                 std::string_view script) override;
    Result<Position> webview_position_impl(WindowId window) override;
    Result<Size> webview_size_impl(WindowId window) override;
    Status toggle_devtools_impl(WindowId window) override;
    Status with_webview_impl(WindowId window, const NativeWebViewCallback& callback) override;

    // Dialogs (dialogs.cpp, file_dialogs.cpp) and notifications
    // (notifications.cpp).
    bool run_message_dialog_impl(const MessageBoxRequest& request) override;
    Status hide_parentless_dialogs_impl() override;
    Status show_hidden_parentless_dialogs_impl() override;
    void show_message_dialog_impl(std::optional<WindowId> parent, const MessageBoxRequest& request,
                                  std::function<void(Result<bool>)> on_answer) override;
    void show_file_dialog_impl(WindowId parent, const FileDialogRequest& request,
                               std::function<void(Result<FileDialogAnswer>)> on_answer) override;
    void show_notification_impl(const NotificationRequest& request,
                                std::function<void(Result<std::uint32_t>)> on_shown) override;
    void close_notification_impl(std::uint32_t id) override;

    // Tray (gtk_tray.cpp). Menus are rendered from their data when an icon
    // shows them, so making one cannot fail here.
    Status create_tray_icon_impl(const TrayIconData& description) override;
    Result<bool> is_tray_icon_shown_impl(std::string_view id) override;
    void set_menu_item_checked_impl(MenuId menu, std::string_view item, bool checked) override;

    // Hot keys (hotkeys_x11.cpp).
    Status register_hot_key_impl(const HotKey& key, std::function<void(HotKeyState)> on_event,
                                 HotKeyDelivery delivery) override;
    Status unregister_hot_key_impl(const HotKey& key) override;

    // Processes (process.cpp).
    Result<ChildProcess> start_process_impl(std::string_view program,
                                            const std::vector<std::string>& arguments) override;

    // The native parts of a window the entry points have found.
    NativeWindow& known(WindowId window) const { return *windows_.at(window); }
    WebKitWebContext* web_context(const WebViewSetup& setup);
    // The dialogs of a window the platform has.
    WindowDialogs& page_dialogs(WindowId window);

    bool initialized_ = false;
    // Decided once at start: where GL is a software renderer the engine
    // draws faster on the processor than through GL.
    bool gl_is_software_ = false;
    // Held while a modal dialog runs its own loop; window events, page
    // messages and hot keys (but those delivered at once) all pass it.
    // Shared with the hot keys.
    std::shared_ptr<detail::DeliveryGate> gate_ = std::make_shared<detail::DeliveryGate>();
    ParentlessDialogs parentless_dialogs_;
    Owned<GMainLoop> loop_;
    int exit_code_ = 0;
    bool exit_requested_ = false;
    std::thread::id loop_thread_;
    Owned<WebKitWebContext> web_context_;
    std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
    WindowId next_id_ = 1;

    struct OfferedTrayIcon {
        std::string id;
        std::unique_ptr<NativeTrayIcon> icon;
    };
    std::vector<OfferedTrayIcon> tray_icons_;
    std::shared_ptr<X11HotKeys> hot_keys_;
    std::shared_ptr<DesktopNotifications> notifications_;
};

}  // namespace vemmel::gtk
