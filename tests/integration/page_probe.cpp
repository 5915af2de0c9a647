/*
 * Runs a script in the shell's web view once a page has loaded and returns the script's text
 * result. `probe_page` builds the shell on a fresh GTK backend with a page-load hook. On the first
 * finished load, the hook finds the web view among GTK's top-level windows and starts the script
 * asynchronously. `probe_finished` records the answer or the error, closes the probed window and
 * asks the loop to exit. A 60-second timer ends the run with code 1 if no answer comes. Every
 * pending callback holds its own shared pointer to the `ProbeRun` state.
 */
#include "page_probe.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "gtk/gtk_backend.h"

namespace velstrand::testing {
namespace {

// Returns the first top-level window whose direct child is a WebKitWebView, or null if there is
// none.
WebKitWebView* only_web_view() {
    GList* toplevels = gtk_window_list_toplevels();
    WebKitWebView* found = nullptr;
    for (GList* item = toplevels; item != nullptr && found == nullptr; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
            found = WEBKIT_WEB_VIEW(child);
        }
    }
    g_list_free(toplevels);
    return found;
}

struct ProbeRun {
    std::shared_ptr<vemmel::gtk::GtkBackend> backend;
    std::string script;
    std::optional<std::string> result;
    // Kept when the loop ends without the script ever answering.
    std::string failure = "the page did not finish loading";
    std::uint64_t window = 0;
    bool probing = false;
    bool timed_out = false;

    // Closes the probed window before the loop ends: a web view that
    // outlived its backend would still carry that backend's channel.
    void finish(int code) {
        if (probing) {
            (void)backend->destroy_window(window);
        }
        backend->request_exit(code);
    }
};

// Held by each callback that may still come, so a late one finds it alive.
using SharedRun = std::shared_ptr<ProbeRun>;

void probe_finished(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership of the heap copy passed as user data, so it is freed on every path.
    const std::unique_ptr<SharedRun> held(static_cast<SharedRun*>(data));
    auto& run = **held;
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(source), result, &error);
    if (value != nullptr) {
        g_autofree char* text = jsc_value_to_string(value);
        run.result = text;
    } else {
        run.failure = error != nullptr ? error->message : "the script answered nothing";
    }
    run.finish(0);
}

}  // namespace

vemmel::Result<std::string> probe_page(vemmel::Builder builder, vemmel::ShellContext context,
                                       std::string_view script) {
    auto run = std::make_shared<ProbeRun>();
    run->backend = std::make_shared<vemmel::gtk::GtkBackend>();
    run->script = std::string(script);
    builder.backend(run->backend);
    builder.on_page_load([run](const vemmel::WebView& page, const vemmel::PageLoadInfo& info) {
        // Only the first finished load is probed; later loads are ignored once `probing` is set.
        if (info.phase != vemmel::PageLoadInfo::Phase::Finished || run->probing) {
            return;
        }
        WebKitWebView* view = only_web_view();
        if (view == nullptr) {
            return;
        }
        run->probing = true;
        run->window = page.window().id();
        // WebKit runs the text as the body of an async function, so the script may `await` and
        // `return`. The new SharedRun is freed in `probe_finished`.
        webkit_web_view_call_async_javascript_function(
            view, run->script.data(), static_cast<gssize>(run->script.size()), nullptr, nullptr,
            nullptr, nullptr, probe_finished, new SharedRun(run));
    });
    auto app = std::move(builder).build(std::move(context));
    if (!app.ok()) {
        return app.error();
    }
    const guint timeout = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, 60,
        [](gpointer data) {
            auto& timed_out = **static_cast<SharedRun*>(data);
            timed_out.timed_out = true;
            timed_out.finish(1);
            return G_SOURCE_REMOVE;
        },
        new SharedRun(run), [](gpointer data) { delete static_cast<SharedRun*>(data); });
    (void)app->run();
    // If the timer never fired, its source is removed so it cannot fire during a later run.
    if (!run->timed_out) {
        g_source_remove(timeout);
    }
    if (!run->result) {
        return vemmel::make_error(run->failure);
    }
    return std::move(*run->result);
}

}  // namespace velstrand::testing
