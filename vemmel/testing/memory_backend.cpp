/*
 * Implements the in-memory test platform. Platform calls append a line to an operation log through
 * record, which also returns an injected error when that operation name was passed to fail.
 * Windows live in windows_ under their WindowId and are found by label through id_of. Tests drive
 * the shell by delivering events through events(), and they read back what the shell asked for
 * through accessors that return copies. run_loop_impl drains a queue fed by post, so dialog,
 * notification and file dialog answers arrive in later loop turns, not inside the call that asked.
 * Those answers come from queues the test fills beforehand.
 */
#include "memory_backend.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vemmel::testing {

// Operations are matched by name alone, so failing "show" fails show on every window. The failure
// lasts until succeed removes the name.
void MemoryBackend::fail(std::string operation) {
    const std::lock_guard lock(mutex_);
    failing_.insert(std::move(operation));
}

void MemoryBackend::succeed(const std::string& operation) {
    const std::lock_guard lock(mutex_);
    failing_.erase(operation);
}

// Returns a copy, so the caller can read it while the loop keeps logging.
std::vector<std::string> MemoryBackend::operations() const {
    const std::lock_guard lock(mutex_);
    return operations_;
}

// A line matches when it equals the name, or when it starts with the name and a space.
// was_called("show") finds "show main" but not "show_message_dialog Quit".
bool MemoryBackend::was_called(std::string_view operation) const {
    const std::lock_guard lock(mutex_);
    return std::any_of(operations_.begin(), operations_.end(), [&](const std::string& line) {
        return line == operation || line.starts_with(std::string(operation) + " ");
    });
}

// The line is logged before the failure check, so an injected failure still shows up in
// operations(). An empty subject logs the bare name, as with "initialize".
Status MemoryBackend::record(std::string_view operation, std::string_view subject) {
    const std::lock_guard lock(mutex_);
    std::string line(operation);
    if (!subject.empty()) {
        line += " ";
        line += subject;
    }
    operations_.push_back(line);
    if (failing_.contains(operation)) {
        return make_error("injected failure: " + std::string(operation));
    }
    return success();
}

// windows_.at throws std::out_of_range for an unknown id before anything is logged. Otherwise the
// line carries the window's label, and an injected failure returns before the caller touches the
// state.
Result<MemoryWindow*> MemoryBackend::record_on(WindowId window, std::string_view operation) {
    MemoryWindow& state = windows_.at(window);
    VEMMEL_TRY(record(operation, state.definition.label));
    return &state;
}

bool MemoryBackend::has_window_impl(WindowId window) const {
    return windows_.contains(window);
}

// Throws std::out_of_range through id_of when no window has this label.
MemoryWindow& MemoryBackend::window(std::string_view label) {
    return windows_.at(id_of(label));
}

// Unlike window(), this never throws; it compares labels the same way id_of does.
bool MemoryBackend::has_window(std::string_view label) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const auto& entry) { return entry.second.definition.label == label; });
}

// Windows are searched in map order and the first matching label wins. With no match this throws
// instead of returning an id.
WindowId MemoryBackend::id_of(std::string_view label) const {
    for (const auto& [id, window] : windows_) {
        if (window.definition.label == label) {
            return id;
        }
    }
    throw std::out_of_range("no window " + std::string(label));
}

// The event is passed by reference so the handler can change it; request_close reads the veto back
// from it afterwards.
void MemoryBackend::deliver_window_event(std::string_view label, WindowEvent& event) {
    events()->on_window_event(id_of(label), event);
}

// Returns true when a handler vetoed the close. The window is not destroyed here in either case.
bool MemoryBackend::request_close(std::string_view label) {
    WindowEvent event = CloseRequest{};
    deliver_window_event(label, event);
    return std::get<CloseRequest>(event).is_vetoed();
}

// The window's URL follows each phase, but only Started replaces the document. From then on,
// eval_in_document calls aimed at the old document fail.
void MemoryBackend::deliver_page_load(std::string_view label, std::string url,
                                      PageLoadInfo::Phase phase) {
    const auto id = id_of(label);
    windows_.at(id).url = url;
    if (phase == PageLoadInfo::Phase::Started) {
        windows_.at(id).document = new_document();
    }
    events()->on_page_load(id, PageLoadInfo{std::move(url), phase});
}

// Without a frame, the sender is the top-level page. A frame with an empty document gets a made-up
// name: address "inner" gives "frame at inner".
PageSender MemoryBackend::sender(WindowId window, std::optional<Frame> frame) const {
    const auto& state = windows_.at(window);
    PageSender sender{state.url, std::nullopt, std::nullopt, state.document};
    if (frame) {
        sender.document =
            frame->document.empty() ? "frame at " + frame->address : std::move(frame->document);
        sender.frame_address = std::move(frame->address);
        sender.frame_origin = std::move(frame->origin);
    }
    return sender;
}

// The intent's sender is the window's current page, or the frame when one is given.
void MemoryBackend::announce_new_window(std::string_view label, std::string address, bool form,
                                        std::optional<Frame> frame) {
    const auto id = id_of(label);
    events()->on_new_window_intent(
        id, NewWindowIntent{std::move(address), form, sender(id, std::move(frame))});
}

// Unlike announce_new_window, this request carries the form method and no sender.
void MemoryBackend::request_new_window(std::string_view label, std::string address, bool form,
                                       std::string method) {
    events()->on_new_window_request(id_of(label),
                                    NewWindowRequest{std::move(address), form, std::move(method)});
}

void MemoryBackend::navigate_frame(std::string_view label, bool form) {
    events()->on_frame_navigation(id_of(label), FrameNavigation{form});
}

// The slot is shared with the reply callback. It holds the handler's answer once reply runs and
// stays empty while none has. When no shell is listening, it holds an error at once.
MemoryBackend::AnswerSlot MemoryBackend::post_page_message(std::string_view label,
                                                           std::string request,
                                                           std::optional<Frame> frame) {
    auto answer = std::make_shared<std::optional<PageAnswer>>();
    if (events() == nullptr) {
        *answer = make_error("the shell is not running");
        return answer;
    }
    const auto id = id_of(label);
    IncomingPageMessage message{std::move(request), sender(id, std::move(frame))};
    events()->on_page_message(id, std::move(message),
                              [answer](PageAnswer reply) { *answer = std::move(reply); });
    return answer;
}

// Reads the slot right after delivery, so a handler that replies later leaves this nullopt. Use
// post_page_message to read the answer after the loop has run.
std::optional<PageAnswer> MemoryBackend::send_page_message(std::string_view label,
                                                           std::string request,
                                                           std::optional<Frame> frame) {
    return *post_page_message(label, std::move(request), std::move(frame));
}

// Wraps the call as the JSON text {"cmd": command, "args": args} and posts it as a page message.
MemoryBackend::AnswerSlot MemoryBackend::invoke_later(std::string_view label,
                                                      std::string_view command,
                                                      const nlohmann::json& args,
                                                      std::optional<Frame> frame) {
    nlohmann::json request = {{"cmd", command}, {"args", args}};
    return post_page_message(label, request.dump(), std::move(frame));
}

std::optional<PageAnswer> MemoryBackend::invoke(std::string_view label, std::string_view command,
                                                const nlohmann::json& args,
                                                std::optional<Frame> frame) {
    return *invoke_later(label, command, args, std::move(frame));
}

// Logs "initialize" with no subject, so fail("initialize") makes start-up fail.
Status MemoryBackend::initialize_impl() {
    return record("initialize", "");
}

// Recording the loop thread and clearing an earlier exit code before on_ready lets the same
// backend run its loop again after a previous exit.
int MemoryBackend::run_loop_impl(std::function<void()> on_ready) {
    {
        const std::lock_guard lock(mutex_);
        loop_thread_ = std::this_thread::get_id();
        exit_code_.reset();
        operations_.push_back("run_loop");
    }
    // on_ready runs without the lock, so it may post tasks or request an exit. The loop checks for
    // an exit first.
    on_ready();
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // An exit request wins over queued work: tasks still in the queue are left unrun.
            if (exit_code_) {
                return *exit_code_;
            }
            if (queue_.empty()) {
                // An empty queue ends the loop with idle_exit_code unless background tasks are
                // still counted. In that case the loop sleeps until a post, an exit request or a
                // finished task wakes it.
                if (pending_background_ == 0) {
                    return idle_exit_code;
                }
                work_ready_.wait(lock);
                continue;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Tasks run outside the lock so they can post more tasks or request an exit.
        task();
    }
}

// Each request is logged, but the first code stays; later codes do not replace it until
// run_loop_impl starts again.
void MemoryBackend::request_exit_impl(int code) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("request_exit " + std::to_string(code));
    if (!exit_code_) {
        exit_code_ = code;
    }
    work_ready_.notify_all();
}

// Wakes a loop that is waiting for work; tasks run in the order they were posted.
void MemoryBackend::post_impl(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    work_ready_.notify_all();
}

// Compares against the thread that last entered run_loop_impl.
bool MemoryBackend::is_loop_thread_impl() const {
    const std::lock_guard lock(mutex_);
    return loop_thread_ == std::this_thread::get_id();
}

// Names come from a counter that only grows, so each new page gets a name no earlier page had,
// e.g. document-3 then document-4.
std::string MemoryBackend::new_document() {
    return "document-" + std::to_string(next_document_++);
}

// Logging comes first, so an injected failure creates no window and uses up no id.
Result<WindowId> MemoryBackend::create_window_impl(const WindowDefinition& definition,
                                                   const WebViewSetup& setup) {
    VEMMEL_TRY(record("create_window", definition.label));
    MemoryWindow window;
    window.definition = definition;
    window.setup = setup;
    window.visible = definition.visible;
    window.maximizable = definition.maximizable;
    window.resizable = definition.resizable;
    window.maximized = definition.maximized;
    window.fullscreen = definition.fullscreen;
    window.title = definition.title;
    window.url = definition.url.to_string();
    window.document = new_document();
    // Each new window starts at window_position_on_create whatever the definition says.
    window.position = window_position_on_create;
    window.inner_size = Size{static_cast<std::int32_t>(definition.width),
                             static_cast<std::int32_t>(definition.height)};
    // Ids come from a counter that only grows, so a destroyed window's id is not handed out again.
    const WindowId id = next_id_++;
    windows_.emplace(id, std::move(window));
    return id;
}

// The window is erased before WindowDestroyed goes out, so a handler that calls has_window_impl
// already gets false.
Status MemoryBackend::destroy_window_impl(WindowId window) {
    VEMMEL_TRY(record_on(window, "destroy_window"));
    windows_.erase(window);
    WindowEvent event = WindowDestroyed{};
    events()->on_window_event(window, event);
    return success();
}

// Needs a parameter named window in scope and declares found and state, so a function can use it
// only once. An unknown id throws, and an injected failure returns its error from the enclosing
// function.
#define VEMMEL_MEMORY_WINDOW(operation)                                   \
    VEMMEL_TRY_ASSIGN(MemoryWindow* found, record_on(window, operation)); \
    MemoryWindow& state = *found

Status MemoryBackend::show_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("show");
    state.visible = true;
    return success();
}

// Hiding or minimizing also drops focus; only set_focus gives it back.
Status MemoryBackend::hide_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("hide");
    state.visible = false;
    state.focused = false;
    return success();
}

// visible is left as it is, so a minimized window still reports is_visible true.
Status MemoryBackend::minimize_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("minimize");
    state.minimized = true;
    state.focused = false;
    return success();
}

Status MemoryBackend::set_focus_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("set_focus");
    // As a window manager does, focusing restores an iconified window.
    state.minimized = false;
    state.focused = true;
    return success();
}

Result<bool> MemoryBackend::is_visible_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_visible");
    return state.visible;
}

Result<bool> MemoryBackend::is_maximizable_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_maximizable");
    return state.maximizable;
}

Status MemoryBackend::set_maximizable_impl(WindowId window, bool maximizable) {
    VEMMEL_MEMORY_WINDOW("set_maximizable");
    state.maximizable = maximizable;
    return success();
}

Result<bool> MemoryBackend::is_resizable_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_resizable");
    return state.resizable;
}

Status MemoryBackend::set_resizable_impl(WindowId window, bool resizable) {
    VEMMEL_MEMORY_WINDOW("set_resizable");
    state.resizable = resizable;
    return success();
}

// maximize and unmaximize only flip the flag; size and position stay as they were.
Status MemoryBackend::maximize_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("maximize");
    state.maximized = true;
    return success();
}

Result<bool> MemoryBackend::is_maximized_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_maximized");
    return state.maximized;
}

Result<bool> MemoryBackend::is_fullscreen_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_fullscreen");
    return state.fullscreen;
}

Status MemoryBackend::set_fullscreen_impl(WindowId window, bool fullscreen) {
    VEMMEL_MEMORY_WINDOW("set_fullscreen");
    state.fullscreen = fullscreen;
    return success();
}

Result<std::string> MemoryBackend::title_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("title");
    return state.title;
}

Status MemoryBackend::set_title_impl(WindowId window, std::string_view title) {
    VEMMEL_MEMORY_WINDOW("set_title");
    state.title = std::string(title);
    return success();
}

Result<Size> MemoryBackend::inner_size_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("inner_size");
    return state.inner_size;
}

// The frame size is added to the content: content 800×600 with frame 16×39 gives 816×639.
Result<Size> MemoryBackend::outer_size_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("outer_size");
    return Size{state.inner_size.width + state.frame.width,
                state.inner_size.height + state.frame.height};
}

Result<Position> MemoryBackend::outer_position_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("outer_position");
    return state.position;
}

Status MemoryBackend::set_outer_position_impl(WindowId window, Position position) {
    VEMMEL_MEMORY_WINDOW("set_outer_position");
    state.position = position;
    return success();
}

// A window without its own monitor reports default_monitor, and scale_factor_impl reads from the
// same choice.
Result<Monitor> MemoryBackend::current_monitor_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("current_monitor");
    return state.monitor.value_or(default_monitor);
}

// Scripts are only stored in evaluated_scripts, in call order; nothing runs them.
Status MemoryBackend::eval_script_impl(WindowId window, std::string_view script) {
    VEMMEL_MEMORY_WINDOW("eval_script");
    state.evaluated_scripts.emplace_back(script);
    return success();
}

// The script is stored only if the page that asked is still loaded. Once a Started page load has
// replaced the document, this returns an error and stores nothing.
Status MemoryBackend::eval_in_document_impl(WindowId window, std::string_view document,
                                            std::string_view script) {
    VEMMEL_MEMORY_WINDOW("eval_in_document");
    if (document != state.document) {
        return make_error("the page's document is gone");
    }
    state.evaluated_scripts.emplace_back(script);
    return success();
}

Result<std::string> MemoryBackend::url_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("url");
    return state.url;
}

// With no monitor_list set, a single entry built from default_monitor is reported.
Result<std::vector<NamedMonitor>> MemoryBackend::monitors_impl() {
    VEMMEL_TRY(record("monitors", ""));
    if (monitor_list.empty()) {
        return std::vector<NamedMonitor>{{"Memory-1", default_monitor, true}};
    }
    return monitor_list;
}

Result<Position> MemoryBackend::cursor_position_impl() {
    VEMMEL_TRY(record("cursor_position", ""));
    return cursor;
}

// Half the frame width is taken as the side border: position (100, 50) with frame 16×39 gives
// content at (108, 81).
Result<Position> MemoryBackend::inner_position_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("inner_position");
    // The frame's left border and title bar lie above and left of the content.
    return Position{state.position.x + state.frame.width / 2,
                    state.position.y + state.frame.height - state.frame.width / 2};
}

// Decorations, closable and minimizable are read from the definition, and no setter here changes
// them.
Result<bool> MemoryBackend::is_decorated_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_decorated");
    return state.definition.decorations;
}

Result<bool> MemoryBackend::is_closable_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_closable");
    return state.definition.closable;
}

Result<bool> MemoryBackend::is_minimizable_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_minimizable");
    return state.definition.minimizable;
}

Result<bool> MemoryBackend::is_minimized_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_minimized");
    return state.minimized;
}

Result<bool> MemoryBackend::is_focused_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_focused");
    return state.focused;
}

Result<double> MemoryBackend::scale_factor_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("scale_factor");
    return state.monitor.value_or(default_monitor).scale_factor;
}

// An explicit theme in the definition wins; otherwise the test-set system_theme is reported.
Result<Theme> MemoryBackend::theme_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("theme");
    return state.definition.theme.value_or(system_theme);
}

Status MemoryBackend::unmaximize_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("unmaximize");
    state.maximized = false;
    return success();
}

Result<Position> MemoryBackend::webview_position_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("webview_position");
    return state.webview_position;
}

// The web view fills the content area, so its size is the inner size; its position comes
// separately from webview_position.
Result<Size> MemoryBackend::webview_size_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("webview_size");
    return state.inner_size;
}

// The call is logged before the developer_extras check, so a refused toggle still shows in
// operations().
Status MemoryBackend::toggle_devtools_impl(WindowId window) {
    VEMMEL_MEMORY_WINDOW("toggle_devtools");
    if (!developer_extras) {
        return make_error("the developer tools are turned off");
    }
    state.devtools_open = !state.devtools_open;
    return success();
}

#undef VEMMEL_MEMORY_WINDOW

// Replaces any answers still queued, unlike answer_file_dialogs, which appends. Each message
// dialog takes the front answer, and gets false once the queue is empty.
void MemoryBackend::answer_dialogs(std::vector<bool> answers) {
    const std::lock_guard lock(mutex_);
    dialog_answers_.assign(answers.begin(), answers.end());
}

std::vector<MessageBoxRequest> MemoryBackend::shown_dialogs() const {
    const std::lock_guard lock(mutex_);
    return shown_dialogs_;
}

// Runs a modal dialog synchronously. The dialog sits in modal_dialogs_ as parentless while the
// one-shot action from while_next_modal_dialog_open runs. It then closes and takes the next queued
// answer.
bool MemoryBackend::run_message_dialog_impl(const MessageBoxRequest& request) {
    std::function<void()> while_open;
    {
        const std::lock_guard lock(mutex_);
        operations_.push_back("run_message_dialog " + request.title);
        shown_dialogs_.push_back(request);
        modal_dialogs_.push_back(OpenDialog{request.title, true, false, nullptr});
        // The action is taken out under the lock, so it belongs to this dialog alone; a dialog
        // opened from inside it finds none.
        while_open = std::exchange(while_modal_open_, nullptr);
    }
    // gate_ stays held from here until the posted release runs. Hot keys with BehindModalDialogs
    // delivery are handed to gate_.pass.
    gate_.hold();
    if (while_open) {
        while_open();
    }
    bool answer = false;
    {
        const std::lock_guard lock(mutex_);
        modal_dialogs_.pop_back();
        if (!dialog_answers_.empty()) {
            answer = dialog_answers_.front();
            dialog_answers_.pop_front();
        }
    }
    // As on the real platform, what waited comes after the handler that
    // asked has returned.
    post([this] { gate_.release(); });
    return answer;
}

// One-shot: the next modal dialog takes the action and clears it. A second call before then
// replaces the unused action.
void MemoryBackend::while_next_modal_dialog_open(std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    while_modal_open_ = std::move(action);
}

// Only parentless dialogs are hidden. That includes every modal one, since run_message_dialog_impl
// opens them with no parent.
Status MemoryBackend::hide_parentless_dialogs_impl() {
    VEMMEL_TRY(record("hide_parentless_dialogs", ""));
    const std::lock_guard lock(mutex_);
    for (auto* dialogs : {&open_dialogs_, &modal_dialogs_}) {
        for (auto& dialog : *dialogs) {
            if (dialog.parentless) {
                dialog.hidden = true;
            }
        }
    }
    return success();
}

// Clears hidden on all open and modal dialogs, not only parentless ones.
Status MemoryBackend::show_hidden_parentless_dialogs_impl() {
    VEMMEL_TRY(record("show_hidden_parentless_dialogs", ""));
    const std::lock_guard lock(mutex_);
    for (auto* dialogs : {&open_dialogs_, &modal_dialogs_}) {
        for (auto& dialog : *dialogs) {
            dialog.hidden = false;
        }
    }
    return success();
}

// Titles of open dialogs come first and modal ones after, each group in the order the dialogs
// opened.
std::vector<std::string> MemoryBackend::dialogs_on_screen() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> titles;
    for (const auto* dialogs : {&open_dialogs_, &modal_dialogs_}) {
        for (const auto& dialog : *dialogs) {
            if (!dialog.hidden) {
                titles.push_back(dialog.title);
            }
        }
    }
    return titles;
}

// The log line names the parent window when there is one, e.g. "show_message_dialog Quit over
// main".
void MemoryBackend::show_message_dialog_impl(std::optional<WindowId> parent,
                                             const MessageBoxRequest& request,
                                             std::function<void(Result<bool>)> on_answer) {
    bool answer = false;
    {
        const std::lock_guard lock(mutex_);
        std::string line = "show_message_dialog " + request.title;
        if (parent) {
            line += " over " + windows_.at(*parent).definition.label;
        }
        operations_.push_back(std::move(line));
        shown_dialogs_.push_back(request);
        // A kept dialog takes no queued answer now; its on_answer waits until close_open_dialogs
        // closes it.
        if (keep_dialogs_open_) {
            open_dialogs_.push_back(
                OpenDialog{request.title, !parent.has_value(), false, std::move(on_answer)});
            return;
        }
        if (!dialog_answers_.empty()) {
            answer = dialog_answers_.front();
            dialog_answers_.pop_front();
        }
    }
    // The user answers later, in a turn of the loop of its own.
    post([on_answer = std::move(on_answer), answer] { on_answer(answer); });
}

// Fetches a local page as the shell would serve it, and errors when no shell is listening.
Result<LocalResponse> MemoryBackend::request_local_page(std::string_view address) {
    if (events() == nullptr) {
        return make_error("the shell is not running");
    }
    return events()->serve_local_page(address);
}

namespace {

// The engine's web view as the in-memory platform has it: one object is both
// the view and its page-audio interface.
class MemoryNativeWebView : public NativeWebView, public PageAudio {
  public:
    using Record = std::function<Status(std::string_view, std::string_view)>;
    // Holds a reference to the window, so it must not outlive the with_webview_impl call that
    // builds it on the stack.
    MemoryNativeWebView(MemoryWindow& window, Record record)
        : window_(window), record_(std::move(record)) {}

    // Logs page_audio with the window label and returns this same object as the audio interface.
    Result<PageAudio*> page_audio() override {
        VEMMEL_TRY(record_("page_audio", window_.definition.label));
        return static_cast<PageAudio*>(this);
    }

    // The request is noted before logging. An injected set_muted failure therefore still shows in
    // mute_requests, while muted keeps its old value.
    Status set_muted(bool muted) override {
        window_.mute_requests.push_back(muted);
        VEMMEL_TRY(record_("set_muted", muted ? "true" : "false"));
        window_.muted = muted;
        return success();
    }

  private:
    MemoryWindow& window_;
    Record record_;
};

}  // namespace

std::vector<MenuItemData> MemoryBackend::created_menu_items() const {
    const std::lock_guard lock(mutex_);
    return created_menu_items_;
}

std::vector<MenuData> MemoryBackend::created_menus() const {
    const std::lock_guard lock(mutex_);
    return created_menus_;
}

std::vector<TrayIconData> MemoryBackend::tray_icons() const {
    const std::lock_guard lock(mutex_);
    return tray_icons_;
}

// The menu id comes from the last built tray icon that has a menu, or 0 when none has. The lock is
// released before the handler runs, so it may query the backend.
void MemoryBackend::deliver_menu_choice(std::string_view item) {
    MenuId menu = 0;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& icon : tray_icons_) {
            if (icon.menu) {
                menu = icon.menu->id;
            }
        }
    }
    events()->on_menu_item_activated(menu, item);
}

void MemoryBackend::deliver_tray_event(const TrayPointerEvent& event) {
    events()->on_tray_pointer_event(event);
}

std::vector<StartedProcess> MemoryBackend::started_processes() const {
    const std::lock_guard lock(mutex_);
    return started_processes_;
}

// Affects message dialogs shown afterwards: while on, they wait for close_open_dialogs instead of
// answering.
void MemoryBackend::keep_dialogs_open(bool keep) {
    const std::lock_guard lock(mutex_);
    keep_dialogs_open_ = keep;
}

std::size_t MemoryBackend::open_dialog_count() const {
    const std::lock_guard lock(mutex_);
    return open_dialogs_.size();
}

// Only visible open dialogs close; hidden ones stay open with their callbacks. Callbacks are moved
// out under the lock and posted afterwards, so each answers in a later loop turn.
void MemoryBackend::close_open_dialogs(bool answer) {
    std::vector<std::function<void(Result<bool>)>> closing;
    {
        const std::lock_guard lock(mutex_);
        for (auto& dialog : open_dialogs_) {
            if (!dialog.hidden) {
                closing.push_back(std::move(dialog.on_answer));
            }
        }
        std::erase_if(open_dialogs_, [](const OpenDialog& dialog) { return !dialog.hidden; });
    }
    for (auto& on_answer : closing) {
        post([on_answer = std::move(on_answer), answer] { on_answer(answer); });
    }
}

Status MemoryBackend::menu_item_made_impl(const MenuItemData& item) {
    VEMMEL_TRY(record("create_menu_item", item.id));
    const std::lock_guard lock(mutex_);
    created_menu_items_.push_back(item);
    return success();
}

// The log subject is the item count, e.g. "create_menu 3".
Status MemoryBackend::menu_made_impl(const MenuData& menu) {
    VEMMEL_TRY(record("create_menu", std::to_string(menu.items.size())));
    const std::lock_guard lock(mutex_);
    created_menus_.push_back(menu);
    return success();
}

Status MemoryBackend::create_tray_icon_impl(const TrayIconData& description) {
    VEMMEL_TRY(record("create_tray_icon", description.id));
    const std::lock_guard lock(mutex_);
    tray_icons_.push_back(description);
    return success();
}

// An unknown id is an error. For a built icon the answer is tray_shows_icons, the same for all
// icons.
Result<bool> MemoryBackend::is_tray_icon_shown_impl(std::string_view id) {
    VEMMEL_TRY(record("is_tray_icon_shown", id));
    const std::lock_guard lock(mutex_);
    const bool built = std::any_of(tray_icons_.begin(), tray_icons_.end(),
                                   [&](const TrayIconData& icon) { return icon.id == id; });
    if (!built) {
        return make_error("no tray icon " + std::string(id));
    }
    return tray_shows_icons;
}

// The menu id is not used and the log result is dropped, so an injected failure only leaves the
// log line.
void MemoryBackend::set_menu_item_checked_impl(MenuId menu, std::string_view item, bool checked) {
    (void)menu;
    (void)record("set_menu_item_checked", std::string(item) + (checked ? " true" : " false"));
}

// The log line joins program and arguments with spaces, e.g. "start_process tool -v x". Process
// ids come from next_pid_ in order.
Result<ChildProcess> MemoryBackend::start_process_impl(std::string_view program,
                                                       const std::vector<std::string>& arguments) {
    std::string subject(program);
    for (const auto& argument : arguments) {
        subject += " " + argument;
    }
    VEMMEL_TRY(record("start_process", subject));
    const std::lock_guard lock(mutex_);
    started_processes_.push_back(StartedProcess{std::string(program), arguments});
    return ChildProcess{next_pid_++};
}

// The web view lives only for the callback, and the calls made on it are logged through record
// like any other operation.
Status MemoryBackend::with_webview_impl(WindowId window, const NativeWebViewCallback& callback) {
    VEMMEL_TRY_ASSIGN(auto found, record_on(window, "with_webview"));
    MemoryNativeWebView web_view(*found,
                                 [this](std::string_view operation, std::string_view subject) {
                                     return record(operation, subject);
                                 });
    callback(web_view);
    return success();
}

// While this count is above zero, an idle run_loop_impl waits instead of returning.
void MemoryBackend::background_task_started_impl() {
    const std::lock_guard lock(mutex_);
    ++pending_background_;
}

// Wakes the loop so it can return once the last background task has ended with the queue empty.
void MemoryBackend::background_task_finished_impl() {
    const std::lock_guard lock(mutex_);
    --pending_background_;
    work_ready_.notify_all();
}

}  // namespace vemmel::testing

namespace vemmel::testing {

// Marks a key as held elsewhere: registering it afterwards fails with "key taken".
void MemoryBackend::take_hot_key(const HotKey& key) {
    const std::lock_guard lock(mutex_);
    taken_hot_keys_.push_back(key);
}

// Returns each registered key's text form, in registration order.
std::vector<std::string> MemoryBackend::hot_keys() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(hot_keys_.size());
    for (const auto& registered : hot_keys_) {
        keys.push_back(registered.key.to_string());
    }
    return keys;
}

// Both refusals come after the call is logged, and a taken key is refused before the duplicate
// check.
Status MemoryBackend::register_hot_key_impl(const HotKey& key,
                                            std::function<void(HotKeyState)> on_event,
                                            HotKeyDelivery delivery) {
    VEMMEL_TRY(record("register_hot_key", key.to_string()));
    const std::lock_guard lock(mutex_);
    if (std::find(taken_hot_keys_.begin(), taken_hot_keys_.end(), key) != taken_hot_keys_.end()) {
        return make_error("key taken: " + key.to_string());
    }
    if (std::any_of(hot_keys_.begin(), hot_keys_.end(),
                    [&](const auto& entry) { return entry.key == key; })) {
        return make_error("key already registered: " + key.to_string());
    }
    hot_keys_.push_back(RegisteredKey{key, std::move(on_event), delivery});
    return success();
}

// Removing a key that is not registered is an error, though the call is still logged.
Status MemoryBackend::unregister_hot_key_impl(const HotKey& key) {
    VEMMEL_TRY(record("unregister_hot_key", key.to_string()));
    const std::lock_guard lock(mutex_);
    const auto erased =
        std::erase_if(hot_keys_, [&](const auto& entry) { return entry.key == key; });
    if (erased == 0) {
        return make_error("key not registered: " + key.to_string());
    }
    return success();
}

// The handler is copied under the lock and called without it, so it may register or unregister
// keys. AtOnce calls it on the caller's thread. Otherwise it goes to gate_.pass, the gate that
// run_message_dialog_impl holds while a modal dialog is open.
bool MemoryBackend::deliver_hot_key(const HotKey& key, HotKeyState state) {
    std::function<void(HotKeyState)> callback;
    auto delivery = HotKeyDelivery::BehindModalDialogs;
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(hot_keys_.begin(), hot_keys_.end(),
                                        [&](const auto& entry) { return entry.key == key; });
        if (found == hot_keys_.end()) {
            return false;
        }
        callback = found->on_event;
        delivery = found->delivery;
    }
    if (delivery == HotKeyDelivery::AtOnce) {
        callback(state);
    } else {
        gate_.pass([callback = std::move(callback), state] { callback(state); });
    }
    return true;
}

bool MemoryBackend::press_hot_key(const HotKey& key) {
    return deliver_hot_key(key, HotKeyState::Pressed);
}

bool MemoryBackend::release_hot_key(const HotKey& key) {
    return deliver_hot_key(key, HotKeyState::Released);
}

// Nothing sleeps. The full duration is stored, and the log shows whole milliseconds, truncated:
// 1500000 ns logs "sleep 1ms".
void MemoryBackend::sleep_current_thread_impl(std::chrono::nanoseconds duration) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    (void)record("sleep", std::to_string(milliseconds.count()) + "ms");
    const std::lock_guard lock(mutex_);
    sleeps_.push_back(duration);
}

std::vector<std::chrono::nanoseconds> MemoryBackend::sleeps() const {
    const std::lock_guard lock(mutex_);
    return sleeps_;
}

std::vector<NotificationRequest> MemoryBackend::notifications() const {
    const std::lock_guard lock(mutex_);
    return notifications_;
}

std::vector<std::uint32_t> MemoryBackend::closed_notifications() const {
    const std::lock_guard lock(mutex_);
    return closed_notifications_;
}

// The id is the list length after adding, so the first shown notification gets 1. On an injected
// failure on_shown gets that error instead, and either answer arrives in a later loop turn.
void MemoryBackend::show_notification_impl(const NotificationRequest& request,
                                           std::function<void(Result<std::uint32_t>)> on_shown) {
    Result<std::uint32_t> answer = make_error("no notification server");
    if (auto status = record("show_notification", request.title); status.ok()) {
        const std::lock_guard lock(mutex_);
        notifications_.push_back(request);
        answer = static_cast<std::uint32_t>(notifications_.size());
    } else {
        answer = status.error();
    }
    post([on_shown = std::move(on_shown), answer = std::move(answer)] { on_shown(answer); });
}

// The id is logged and stored whether or not a notification had it.
void MemoryBackend::close_notification_impl(std::uint32_t id) {
    (void)record("close_notification", std::to_string(id));
    const std::lock_guard lock(mutex_);
    closed_notifications_.push_back(id);
}

// Appends to the queue. Once the queue is empty, each file dialog gets a default-constructed
// FileDialogAnswer.
void MemoryBackend::answer_file_dialogs(std::vector<FileDialogAnswer> answers) {
    const std::lock_guard lock(mutex_);
    file_dialog_answers_.insert(file_dialog_answers_.end(), answers.begin(), answers.end());
}

std::vector<FileDialogRequest> MemoryBackend::shown_file_dialogs() const {
    const std::lock_guard lock(mutex_);
    return shown_file_dialogs_;
}

// An unknown parent throws from record_on. An injected failure reaches on_answer through the loop,
// and the request is then not stored.
void MemoryBackend::show_file_dialog_impl(WindowId parent, const FileDialogRequest& request,
                                          std::function<void(Result<FileDialogAnswer>)> on_answer) {
    auto found = record_on(parent, "show_file_dialog");
    if (!found.ok()) {
        post([on_answer = std::move(on_answer), error = found.error()] { on_answer(error); });
        return;
    }
    FileDialogAnswer answer;
    {
        const std::lock_guard lock(mutex_);
        shown_file_dialogs_.push_back(request);
        if (!file_dialog_answers_.empty()) {
            answer = std::move(file_dialog_answers_.front());
            file_dialog_answers_.pop_front();
        }
    }
    post([on_answer = std::move(on_answer), answer = std::move(answer)] { on_answer(answer); });
}

}  // namespace vemmel::testing
