/*
 * Runs the GTK backend's event loop and turns window and page signals into shell events. Tasks
 * posted from any thread become GLib idle sources that run once, at default priority, on the loop
 * thread. Shell events pass through the delivery gate, so they wait while a modal dialog runs its
 * own loop. A delayed delivery looks its window up again by id instead of keeping the record. Each
 * window is a NativeWindow in windows_, and its signal handlers are disconnected before the record
 * is erased or the backend goes.
 */
#include "gtk_backend.h"
#include "boundary.h"
#include "page_channel.h"
#include "software_gl.h"
#include "vemmel/error_line.h"

#include "tray.h"
#include "window_system.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace vemmel::gtk {
namespace {

using Task = std::function<void()>;

// Idle callback: runs the posted task once under at_boundary with stop_program, then removes its
// source. GLib then calls delete_posted_task on the same data.
gboolean run_posted_task(gpointer data) {
    detail::at_boundary(detail::stop_program, "posted task",
                        [&] { (*static_cast<Task*>(data))(); });
    return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) {
    delete static_cast<Task*>(data);
}

// The engine's processes inherit the variable and draw their pages on the
// processor; a value the user set stays.
void draw_pages_on_processor() {
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace

GtkBackend::GtkBackend() = default;

// Windows still alive keep signals connected to their records. Disconnecting here keeps a later
// signal from reaching a freed NativeWindow. Destroyed windows have a null window and are skipped.
GtkBackend::~GtkBackend() {
    for (auto& [id, native] : windows_) {
        if (native->window != nullptr) {
            g_signal_handlers_disconnect_by_data(native->window, native.get());
            if (native->web_view != nullptr) {
                g_signal_handlers_disconnect_by_data(native->web_view, native.get());
                remove_page_channel(*native);
            }
        }
    }
}

Status GtkBackend::initialize_impl() {
    // Before the toolkit starts threads that could read the environment.
    gl_is_software_ = detail::gl_is_software(detail::current_gl_signals());
    if (gl_is_software_) {
        draw_pages_on_processor();
    }
    // Called before gtk_init_check, which opens the display this choice applies to.
    prefer_x11_backend();
    if (!gtk_init_check(nullptr, nullptr)) {
        return make_error("cannot open a display");
    }
    // Only a warning: the backend keeps running, and the X11-only features fail or give nothing on
    // their own.
    if (!on_x11_display()) {
        write_error_line(
            "not on an X display: system-wide hot keys and centring the window are not "
            "available");
    }
    initialized_ = true;
    return success();
}

void GtkBackend::shut_down_impl() {
    tray_icons_.clear();
}

int GtkBackend::run_loop_impl(std::function<void()> on_ready) {
    // Recorded first, so is_loop_thread holds for on_ready. on_ready is posted rather than called,
    // so it runs inside the loop. If an exit was requested already, the loop never starts and the
    // requested code is returned.
    loop_thread_ = std::this_thread::get_id();
    if (!initialized_) {
        if (auto status = initialize(); !status.ok()) {
            fatal_stop(FatalKind::FailedResult, status.error().text);
        }
    }
    loop_ = adopt(g_main_loop_new(nullptr, FALSE));
    post(std::move(on_ready));
    if (!exit_requested_) {
        g_main_loop_run(loop_.get());
    }
    return exit_code_;
}

void GtkBackend::request_exit_impl(int code) {
    // Only the first request counts. Before the loop exists only the flag is set, and run_loop
    // then skips the loop.
    if (exit_requested_) {
        return;
    }
    exit_requested_ = true;
    exit_code_ = code;
    if (loop_) {
        g_main_loop_quit(loop_.get());
    }
}

void GtkBackend::post_impl(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_task, new Task(std::move(task)),
                    delete_posted_task);
}

bool GtkBackend::is_loop_thread_impl() const {
    return std::this_thread::get_id() == loop_thread_;
}

bool GtkBackend::has_window_impl(WindowId window) const {
    const auto found = windows_.find(window);
    return found != windows_.end() && found->second->window != nullptr;
}

void GtkBackend::window_close_requested(NativeWindow& native) {
    if (events() == nullptr) {
        return;
    }
    deliver([this, id = native.id] {
        // The window may have gone while the request waited.
        if (events() == nullptr || !windows_.contains(id)) {
            return;
        }
        WindowEvent event = CloseRequest{};
        events()->on_window_event(id, event);
    });
}

void GtkBackend::deliver(std::function<void()> delivery) {
    gate_->pass(std::move(delivery));
}

void GtkBackend::window_destroyed(NativeWindow& native) {
    const WindowId id = native.id;
    // The record goes below; no signal of the dying widgets may reach it.
    g_signal_handlers_disconnect_by_data(native.window, &native);
    if (native.web_view != nullptr) {
        g_signal_handlers_disconnect_by_data(native.web_view, &native);
    }
    native.window = nullptr;
    native.web_view = nullptr;
    if (events() != nullptr) {
        WindowEvent event = WindowDestroyed{};
        events()->on_window_event(id, event);
    }
    // Erasing frees the record, so native must not be used after this line.
    windows_.erase(id);
}

void GtkBackend::page_load_changed(NativeWindow& native, WebKitLoadEvent load_event) {
    if (events() == nullptr) {
        return;
    }
    PageLoadInfo info;
    // Only committed and finished loads reach the shell; every other load event returns without a
    // delivery.
    if (load_event == WEBKIT_LOAD_COMMITTED) {
        info.phase = PageLoadInfo::Phase::Started;
    } else if (load_event == WEBKIT_LOAD_FINISHED) {
        info.phase = PageLoadInfo::Phase::Finished;
    } else {
        return;
    }
    // Read at the signal, so the delivery carries the address as it was for this load even when it
    // runs later.
    const char* uri = webkit_web_view_get_uri(native.web_view);
    info.url = uri != nullptr ? uri : "";
    deliver([this, id = native.id, info = std::move(info)] {
        if (events() != nullptr && windows_.contains(id)) {
            events()->on_page_load(id, info);
        }
    });
}

void GtkBackend::window_state_changed(NativeWindow& native, GdkWindowState state) {
    native.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

}  // namespace vemmel::gtk
