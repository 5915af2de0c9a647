#include "memory_backend.h"

#include <algorithm>
#include <stdexcept>

namespace vemmel::testing {

void MemoryBackend::fail(std::string operation) {
    const std::lock_guard lock(mutex_);
    failing_.insert(std::move(operation));
}

void MemoryBackend::succeed(std::string operation) {
    const std::lock_guard lock(mutex_);
    failing_.erase(operation);
}

std::vector<std::string> MemoryBackend::operations() const {
    const std::lock_guard lock(mutex_);
    return operations_;
}

bool MemoryBackend::was_called(std::string_view operation) const {
    const std::lock_guard lock(mutex_);
    return std::any_of(operations_.begin(), operations_.end(), [&](const std::string& line) {
        return line == operation || line.starts_with(std::string(operation) + " ");
    });
}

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

Result<MemoryWindow*> MemoryBackend::find(WindowId window, std::string_view operation) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return make_error("window not found");
    }
    if (auto status = record(operation, found->second.definition.label); !status.ok()) {
        return status.error();
    }
    return &found->second;
}

MemoryWindow& MemoryBackend::window(std::string_view label) {
    return windows_.at(id_of(label));
}

bool MemoryBackend::has_window(std::string_view label) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const auto& entry) { return entry.second.definition.label == label; });
}

WindowId MemoryBackend::id_of(std::string_view label) const {
    for (const auto& [id, window] : windows_) {
        if (window.definition.label == label) {
            return id;
        }
    }
    throw std::out_of_range("no window " + std::string(label));
}

void MemoryBackend::deliver_window_event(std::string_view label, WindowEvent& event) {
    events()->on_window_event(id_of(label), event);
}

bool MemoryBackend::request_close(std::string_view label) {
    WindowEvent event = CloseRequest{};
    deliver_window_event(label, event);
    return std::get<CloseRequest>(event).is_vetoed();
}

void MemoryBackend::deliver_page_load(std::string_view label, std::string url,
                                      PageLoadInfo::Phase phase) {
    const auto id = id_of(label);
    windows_.at(id).url = url;
    events()->on_page_load(id, PageLoadInfo{std::move(url), phase});
}

std::optional<PageAnswer> MemoryBackend::send_page_message(std::string_view label,
                                                           std::string request,
                                                           std::optional<Frame> frame) {
    if (events() == nullptr) {
        return make_error("the shell is not running");
    }
    const auto id = id_of(label);
    IncomingPageMessage message;
    message.request = std::move(request);
    message.page_address = windows_.at(id).url;
    if (frame) {
        message.frame_address = std::move(frame->address);
        message.frame_origin = std::move(frame->origin);
    }
    auto answer = std::make_shared<std::optional<PageAnswer>>();
    events()->on_page_message(id, std::move(message),
                              [answer](PageAnswer reply) { *answer = std::move(reply); });
    return *answer;
}

std::optional<PageAnswer> MemoryBackend::invoke(std::string_view label, std::string_view command,
                                                const nlohmann::json& args,
                                                std::optional<Frame> frame) {
    nlohmann::json request = {{"cmd", command}, {"args", args}};
    return send_page_message(label, request.dump(), std::move(frame));
}

int MemoryBackend::run_loop(std::function<void()> on_ready) {
    {
        const std::lock_guard lock(mutex_);
        loop_thread_ = std::this_thread::get_id();
        exit_code_.reset();
        operations_.push_back("run_loop");
    }
    on_ready();
    while (true) {
        std::function<void()> task;
        {
            const std::lock_guard lock(mutex_);
            if (exit_code_) {
                return *exit_code_;
            }
            if (queue_.empty()) {
                return idle_exit_code;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

void MemoryBackend::request_exit(int code) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("request_exit " + std::to_string(code));
    if (!exit_code_) {
        exit_code_ = code;
    }
}

void MemoryBackend::post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    work_ready_.notify_all();
}

bool MemoryBackend::is_loop_thread() const {
    const std::lock_guard lock(mutex_);
    return loop_thread_ == std::this_thread::get_id();
}

Result<WindowId> MemoryBackend::create_window(const WindowDefinition& definition,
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
    window.inner_size = Size{static_cast<std::int32_t>(definition.width),
                             static_cast<std::int32_t>(definition.height)};
    const WindowId id = next_id_++;
    windows_.emplace(id, std::move(window));
    return id;
}

Status MemoryBackend::destroy_window(WindowId window) {
    auto found = find(window, "destroy_window");
    if (!found.ok()) {
        return found.error();
    }
    windows_.erase(window);
    WindowEvent event = WindowDestroyed{};
    events()->on_window_event(window, event);
    return success();
}

#define VEMMEL_MEMORY_WINDOW(operation)   \
    auto found = find(window, operation); \
    if (!found.ok()) {                    \
        return found.error();             \
    }                                     \
    MemoryWindow& state = **found

Status MemoryBackend::show(WindowId window) {
    VEMMEL_MEMORY_WINDOW("show");
    state.visible = true;
    return success();
}

Status MemoryBackend::hide(WindowId window) {
    VEMMEL_MEMORY_WINDOW("hide");
    state.visible = false;
    state.focused = false;
    return success();
}

Status MemoryBackend::set_focus(WindowId window) {
    VEMMEL_MEMORY_WINDOW("set_focus");
    state.focused = true;
    return success();
}

Result<bool> MemoryBackend::is_visible(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_visible");
    return state.visible;
}

Result<bool> MemoryBackend::is_maximizable(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_maximizable");
    return state.maximizable;
}

Status MemoryBackend::set_maximizable(WindowId window, bool maximizable) {
    VEMMEL_MEMORY_WINDOW("set_maximizable");
    state.maximizable = maximizable;
    return success();
}

Result<bool> MemoryBackend::is_resizable(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_resizable");
    return state.resizable;
}

Status MemoryBackend::set_resizable(WindowId window, bool resizable) {
    VEMMEL_MEMORY_WINDOW("set_resizable");
    state.resizable = resizable;
    return success();
}

Status MemoryBackend::maximize(WindowId window) {
    VEMMEL_MEMORY_WINDOW("maximize");
    state.maximized = true;
    return success();
}

Result<bool> MemoryBackend::is_maximized(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_maximized");
    return state.maximized;
}

Result<bool> MemoryBackend::is_fullscreen(WindowId window) {
    VEMMEL_MEMORY_WINDOW("is_fullscreen");
    return state.fullscreen;
}

Status MemoryBackend::set_fullscreen(WindowId window, bool fullscreen) {
    VEMMEL_MEMORY_WINDOW("set_fullscreen");
    state.fullscreen = fullscreen;
    return success();
}

Result<std::string> MemoryBackend::title(WindowId window) {
    VEMMEL_MEMORY_WINDOW("title");
    return state.title;
}

Status MemoryBackend::set_title(WindowId window, std::string_view title) {
    VEMMEL_MEMORY_WINDOW("set_title");
    state.title = std::string(title);
    return success();
}

Result<Size> MemoryBackend::inner_size(WindowId window) {
    VEMMEL_MEMORY_WINDOW("inner_size");
    return state.inner_size;
}

Result<Size> MemoryBackend::outer_size(WindowId window) {
    VEMMEL_MEMORY_WINDOW("outer_size");
    return Size{state.inner_size.width + state.frame.width,
                state.inner_size.height + state.frame.height};
}

Result<Position> MemoryBackend::outer_position(WindowId window) {
    VEMMEL_MEMORY_WINDOW("outer_position");
    return state.position;
}

Status MemoryBackend::set_outer_position(WindowId window, Position position) {
    VEMMEL_MEMORY_WINDOW("set_outer_position");
    state.position = position;
    return success();
}

Result<Monitor> MemoryBackend::current_monitor(WindowId window) {
    VEMMEL_MEMORY_WINDOW("current_monitor");
    return state.monitor.value_or(default_monitor);
}

Status MemoryBackend::eval_script(WindowId window, std::string_view script) {
    VEMMEL_MEMORY_WINDOW("eval_script");
    state.evaluated_scripts.emplace_back(script);
    return success();
}

Result<std::string> MemoryBackend::url(WindowId window) {
    VEMMEL_MEMORY_WINDOW("url");
    return state.url;
}

#undef VEMMEL_MEMORY_WINDOW

}  // namespace vemmel::testing
