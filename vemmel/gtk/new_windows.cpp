#include "new_windows.h"

#include "boundary.h"

namespace vemmel::gtk {
namespace {

void report(NativeWindow& native, WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto type = webkit_navigation_action_get_navigation_type(action);
    NewWindowRequest request{uri != nullptr ? uri : "",
                             type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                                 type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED};
    GtkBackend& backend = *native.backend;
    backend.deliver([&backend, window = native.id, request = std::move(request)] {
        if (BackendEvents* sink = backend.event_sink()) {
            sink->on_new_window_request(window, request);
        }
    });
}

// Links and forms aimed at a window that does not exist ask first; refused
// here, they never reach "create".
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    detail::at_boundary(detail::stop_program, "new window", [&] {
        report(*static_cast<NativeWindow*>(data),
               webkit_navigation_policy_decision_get_navigation_action(
                   WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    });
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// window.open comes here directly; no web view is made for it.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    detail::at_boundary(detail::stop_program, "new window",
                        [&] { report(*static_cast<NativeWindow*>(data), action); });
    return nullptr;
}

}  // namespace

void refuse_new_windows(NativeWindow& native) {
    // The engine's pop-up blocking would refuse window.open outside a click
    // before the shell hears of it; the shell opens no window anyway and
    // sends on only what the page may open with the shell opener.
    webkit_settings_set_javascript_can_open_windows_automatically(
        webkit_web_view_get_settings(native.web_view), TRUE);
    g_signal_connect(native.web_view, "decide-policy", G_CALLBACK(on_decide_policy), &native);
    g_signal_connect(native.web_view, "create", G_CALLBACK(on_create), &native);
}

}  // namespace vemmel::gtk
