#include "gtk_backend.h"

#include "tray.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace vemmel::gtk {
namespace {

using Task = std::function<void()>;

gboolean run_posted_task(gpointer data) {
    try {
        (*static_cast<Task*>(data))();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "posted task failed: %s\n", error.what());
    }
    return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) {
    delete static_cast<Task*>(data);
}

}  // namespace

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
    for (auto& [id, native] : windows_) {
        if (native->window != nullptr) {
            g_signal_handlers_disconnect_by_data(native->window, native.get());
            if (native->web_view != nullptr) {
                g_signal_handlers_disconnect_by_data(native->web_view, native.get());
            }
        }
    }
    if (loop_ != nullptr) {
        g_main_loop_unref(loop_);
    }
}

int GtkBackend::run_loop(std::function<void()> on_ready) {
    loop_thread_ = std::this_thread::get_id();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open a display\n");
        return 1;
    }
    loop_ = g_main_loop_new(nullptr, FALSE);
    post(std::move(on_ready));
    if (!exit_requested_) {
        g_main_loop_run(loop_);
    }
    return exit_code_;
}

void GtkBackend::request_exit(int code) {
    if (exit_requested_) {
        return;
    }
    exit_requested_ = true;
    exit_code_ = code;
    if (loop_ != nullptr) {
        g_main_loop_quit(loop_);
    }
}

void GtkBackend::post(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, new Task(std::move(task)),
                    delete_posted_task);
}

bool GtkBackend::is_loop_thread() const {
    return std::this_thread::get_id() == loop_thread_;
}

Result<NativeWindow*> GtkBackend::find(WindowId window) {
    const auto found = windows_.find(window);
    if (found == windows_.end() || found->second->window == nullptr) {
        return make_error("window not found");
    }
    return found->second.get();
}

void GtkBackend::window_close_requested(NativeWindow& native) {
    if (events() == nullptr) {
        return;
    }
    WindowEvent event = CloseRequest{};
    events()->on_window_event(native.id, event);
}

void GtkBackend::window_destroyed(NativeWindow& native) {
    const WindowId id = native.id;
    native.window = nullptr;
    native.web_view = nullptr;
    if (events() != nullptr) {
        WindowEvent event = WindowDestroyed{};
        events()->on_window_event(id, event);
    }
    windows_.erase(id);
}

void GtkBackend::page_load_changed(NativeWindow& native, WebKitLoadEvent load_event) {
    if (events() == nullptr) {
        return;
    }
    PageLoadInfo info;
    if (load_event == WEBKIT_LOAD_COMMITTED) {
        info.phase = PageLoadInfo::Phase::Started;
    } else if (load_event == WEBKIT_LOAD_FINISHED) {
        info.phase = PageLoadInfo::Phase::Finished;
    } else {
        return;
    }
    const char* uri = webkit_web_view_get_uri(native.web_view);
    info.url = uri != nullptr ? uri : "";
    events()->on_page_load(native.id, info);
}

void GtkBackend::window_state_changed(NativeWindow& native, GdkWindowState state) {
    native.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

}  // namespace vemmel::gtk
