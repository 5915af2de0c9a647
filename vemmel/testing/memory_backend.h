#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "delivery_gate.h"

namespace vemmel::testing {

// What the in-memory platform knows of one window.
struct MemoryWindow {
    WindowDefinition definition;
    WebViewSetup setup;
    bool visible = false;
    bool focused = false;
    bool maximizable = true;
    bool resizable = true;
    bool maximized = false;
    bool fullscreen = false;
    std::string title;
    std::string url;
    // The token of the document shown now; every started load makes a new
    // document with a token of its own.
    std::string document;
    Position position;
    Size inner_size;
    Size frame{16, 39};  // frame and title bar around the inner size
    std::optional<Monitor> monitor;
    std::vector<std::string> evaluated_scripts;
    // Page audio as the web view was last told.
    bool muted = false;
    std::vector<bool> mute_requests;
    bool minimized = false;
    bool devtools_open = false;
    Position webview_position;
};

// A process the platform was asked to start.
struct StartedProcess {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const StartedProcess&) const = default;
};

// A deterministic platform for tests: it records every operation, can be
// told to fail any of them, and runs its loop until exit is requested or no
// work is left. Its callbacks run on its loop thread as the real platform's
// do; answers of dialogs and notifications come in a later turn of the loop.
class MemoryBackend : public Backend {
  public:
    // The code `run_loop` answers when it runs out of work without an exit.
    static constexpr int idle_exit_code = -1;

    // Makes every later call of the named operation fail ("show",
    // "create_window", ...).
    void fail(std::string operation);
    void succeed(const std::string& operation);

    // The operations carried out so far, as "name label" lines.
    std::vector<std::string> operations() const;
    bool was_called(std::string_view operation) const;

    // Windows and web views.
    // Window state, by label. Only valid while the window exists.
    MemoryWindow& window(std::string_view label);
    bool has_window(std::string_view label) const;
    WindowId id_of(std::string_view label) const;
    // The monitor a window is placed on unless it names its own.
    Monitor default_monitor{{0, 0}, {1366, 768}, 1.0};
    // The desktop's monitors; empty means one primary "Memory-1" that is
    // `default_monitor`.
    std::vector<NamedMonitor> monitor_list;
    Position cursor;
    // Where the platform puts a new window.
    Position window_position_on_create;
    // The theme of windows that name none.
    Theme system_theme = Theme::Light;
    // Whether web views have developer extras on.
    bool developer_extras = false;
    // Delivers an event to the shell as the platform would.
    void deliver_window_event(std::string_view label, WindowEvent& event);
    // Raises a close request and answers whether a handler vetoed it.
    bool request_close(std::string_view label);
    void deliver_page_load(std::string_view label, std::string url, PageLoadInfo::Phase phase);
    // Asks the shell for a page of the local origin as a web view would.
    Result<LocalResponse> request_local_page(std::string_view address);

    // Page commands.
    // A frame inside the window's page that sends a command itself, from a
    // document of its own unless it names one.
    struct Frame {
        std::string address;
        std::string origin;
        std::string document{};
    };
    // Sends a request text from the window's page (its current `url`) as
    // the page's bridge would, and answers what the shell replied by the
    // time it returned; nothing when it has not answered yet. Outside the
    // loop, set the shell's events first (`set_events`).
    std::optional<PageAnswer> send_page_message(std::string_view label, std::string request,
                                                std::optional<Frame> frame = std::nullopt);
    // The same with the bridge's encoding of a JSON-argument call.
    std::optional<PageAnswer> invoke(std::string_view label, std::string_view command,
                                     const nlohmann::json& args = nlohmann::json::object(),
                                     std::optional<Frame> frame = std::nullopt);
    // The same for an answer that may come in a later turn of the loop (a
    // dialog's): the slot holds it once the shell has answered.
    using AnswerSlot = std::shared_ptr<const std::optional<PageAnswer>>;
    AnswerSlot invoke_later(std::string_view label, std::string_view command,
                            const nlohmann::json& args = nlohmann::json::object(),
                            std::optional<Frame> frame = std::nullopt);
    // A frame (the page itself when none is named) says, as the shell's
    // bridge would, that it is about to ask for a new window.
    void announce_new_window(std::string_view label, std::string address, bool form = false,
                             std::optional<Frame> frame = std::nullopt);
    // The web engine asks for a new window, which this platform never opens.
    void request_new_window(std::string_view label, std::string address, bool form = false,
                            std::string method = "GET");
    // The web engine decides on a navigation that found its frame.
    void navigate_frame(std::string_view label, bool form = false);

    // Dialogs and notifications.
    // Message dialogs take their answers from this list in order; when it is
    // empty a dialog counts as closed without a choice. A dialog with a
    // parent is recorded as "show_message_dialog TITLE over LABEL".
    void answer_dialogs(std::vector<bool> answers);
    std::vector<MessageBoxRequest> shown_dialogs() const;
    // Dialogs shown from other threads stay open until closed here.
    void keep_dialogs_open(bool keep);
    std::size_t open_dialog_count() const;
    // The user answers the open dialogs on screen; hidden ones stay open.
    void close_open_dialogs(bool answer);
    // The next modal dialog stays open while the action runs (the user does
    // something else first) and then answers as scripted. Meanwhile the
    // presses of keys delivered behind modal dialogs wait, until a later
    // turn of the loop.
    void while_next_modal_dialog_open(std::function<void()> action);
    // The titles of the open dialogs on screen, in the order they opened, a
    // modal one last.
    std::vector<std::string> dialogs_on_screen() const;
    // File dialogs take their answers from this list in order; when it is
    // empty a dialog counts as cancelled.
    void answer_file_dialogs(std::vector<FileDialogAnswer> answers);
    std::vector<FileDialogRequest> shown_file_dialogs() const;
    // Notifications shown so far, in order; their ids count from 1. A failing
    // "show_notification" answers an error, as a desktop without a server.
    std::vector<NotificationRequest> notifications() const;
    std::vector<std::uint32_t> closed_notifications() const;

    // Tray.
    // Menu items, menus and tray icons as they were made, in order.
    std::vector<MenuItemData> created_menu_items() const;
    std::vector<MenuData> created_menus() const;
    std::vector<TrayIconData> tray_icons() const;
    // Whether the desktop's tray shows the icons that were built.
    bool tray_shows_icons = true;
    // The user chooses an item of the last tray icon's menu; the id need not
    // be one of its items.
    void deliver_menu_choice(std::string_view item);
    void deliver_tray_event(const TrayPointerEvent& event);

    // Hot keys.
    // Keys another program holds: registering them fails with "key taken".
    void take_hot_key(const HotKey& key);
    // The keys registered now, as HotKey::to_string() texts, in order.
    std::vector<std::string> hot_keys() const;
    // Delivers a press or release of a registered key as the desktop would;
    // false when the key is not registered.
    bool press_hot_key(const HotKey& key);
    bool release_hot_key(const HotKey& key);

    // Processes.
    std::vector<StartedProcess> started_processes() const;

    // Runtime: a virtual clock. Sleeping records the duration and returns at
    // once; the loop does not end for want of work while background tasks
    // run.
    std::vector<std::chrono::nanoseconds> sleeps() const;

  protected:
    // Sends the request text and answers the slot the shell's answer lands in.
    AnswerSlot post_page_message(std::string_view label, std::string request,
                                 std::optional<Frame> frame);
    // The window's page, or the frame in it, as the sender of a message.
    PageSender sender(WindowId window, std::optional<Frame> frame) const;
    // Records the operation; answers the injected error if it should fail.
    Status record(std::string_view operation, std::string_view subject);
    // Records the operation on a window the entry points have found.
    Result<MemoryWindow*> record_on(WindowId window, std::string_view operation);

  private:
    // Event loop.
    Status initialize_impl() override;
    void shut_down_impl() override {}
    int run_loop_impl(std::function<void()> on_ready) override;
    void request_exit_impl(int code) override;
    void post_impl(std::function<void()> task) override;
    bool is_loop_thread_impl() const override;

    // Windows and web views.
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
    // Records the script with the others, or answers an error when the
    // window shows another document now.
    Status eval_in_document_impl(WindowId window, std::string_view document,
                                 std::string_view script) override;
    Result<Position> webview_position_impl(WindowId window) override;
    Result<Size> webview_size_impl(WindowId window) override;
    Status toggle_devtools_impl(WindowId window) override;
    Status with_webview_impl(WindowId window, const NativeWebViewCallback& callback) override;

    // Dialogs and notifications.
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

    // Tray.
    Status create_tray_icon_impl(const TrayIconData& description) override;
    Result<bool> is_tray_icon_shown_impl(std::string_view id) override;
    void set_menu_item_checked_impl(MenuId menu, std::string_view item, bool checked) override;

    // Hot keys.
    Status register_hot_key_impl(const HotKey& key, std::function<void(HotKeyState)> on_event,
                                 HotKeyDelivery delivery) override;
    Status unregister_hot_key_impl(const HotKey& key) override;
    bool deliver_hot_key(const HotKey& key, HotKeyState state);

    // Processes.
    Result<ChildProcess> start_process_impl(std::string_view program,
                                            const std::vector<std::string>& arguments) override;

    // Runtime.
    void background_task_started_impl() override;
    void background_task_finished_impl() override;
    void sleep_current_thread_impl(std::chrono::nanoseconds duration) override;
    Status menu_item_made_impl(const MenuItemData& item) override;
    Status menu_made_impl(const MenuData& menu) override;

    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::deque<std::function<void()>> queue_;
    std::optional<int> exit_code_;
    std::thread::id loop_thread_;
    int pending_background_ = 0;
    std::vector<std::chrono::nanoseconds> sleeps_;

    std::set<std::string, std::less<>> failing_;
    std::vector<std::string> operations_;

    std::map<WindowId, MemoryWindow> windows_;
    WindowId next_id_ = 1;
    std::uint64_t next_document_ = 1;
    std::string new_document();

    std::deque<bool> dialog_answers_;
    std::vector<MessageBoxRequest> shown_dialogs_;
    bool keep_dialogs_open_ = false;
    struct OpenDialog {
        std::string title;
        bool parentless = false;
        bool hidden = false;                          // by hide_parentless_dialogs
        std::function<void(Result<bool>)> on_answer;  // none for a modal one
    };
    std::vector<OpenDialog> open_dialogs_;
    std::vector<OpenDialog> modal_dialogs_;  // innermost last
    std::function<void()> while_modal_open_;
    // Held while a modal dialog runs.
    detail::DeliveryGate gate_;
    std::deque<FileDialogAnswer> file_dialog_answers_;
    std::vector<FileDialogRequest> shown_file_dialogs_;
    std::vector<NotificationRequest> notifications_;
    std::vector<std::uint32_t> closed_notifications_;

    std::vector<MenuItemData> created_menu_items_;
    std::vector<MenuData> created_menus_;
    std::vector<TrayIconData> tray_icons_;

    struct RegisteredKey {
        HotKey key;
        std::function<void(HotKeyState)> on_event;
        HotKeyDelivery delivery;
    };
    std::vector<RegisteredKey> hot_keys_;
    std::vector<HotKey> taken_hot_keys_;

    std::vector<StartedProcess> started_processes_;
    long long next_pid_ = 1000;
};

// The platform that the next `default_backend()` call of a test binary
// answers; a fresh in-memory one when none is set.
void set_next_default_backend(std::shared_ptr<MemoryBackend> backend);

}  // namespace vemmel::testing
