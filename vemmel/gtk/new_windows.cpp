#include "new_windows.h"

#include <string>

#include "boundary.h"

namespace vemmel::gtk {
namespace {

struct ActionInfo {
    std::string address;
    bool form = false;
    std::string method;
};

ActionInfo read_action(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const char* method = webkit_uri_request_get_http_method(request);
    const auto type = webkit_navigation_action_get_navigation_type(action);
    return ActionInfo{uri != nullptr ? uri : "",
                      type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                          type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED,
                      method != nullptr && method[0] != '\0' ? method : "GET"};
}

template <class Report>
void deliver(NativeWindow& native, Report report) {
    GtkBackend& backend = *native.backend;
    backend.deliver([&backend, window = native.id, report = std::move(report)] {
        if (BackendEvents* sink = backend.event_sink()) {
            report(*sink, window);
        }
    });
}

void report_new_window(NativeWindow& native, WebKitNavigationAction* action) {
    auto info = read_action(action);
    NewWindowRequest request{std::move(info.address), info.form, std::move(info.method)};
    deliver(native, [request = std::move(request)](BackendEvents& sink, WindowId window) {
        sink.on_new_window_request(window, request);
    });
}

// A navigation that found its frame ends what the frames announced before
// it; the engine's own decision on it is left alone.
void report_frame_navigation(NativeWindow& native, WebKitNavigationAction* action) {
    const FrameNavigation navigation{read_action(action).form};
    deliver(native, [navigation](BackendEvents& sink, WindowId window) {
        sink.on_frame_navigation(window, navigation);
    });
}

WebKitNavigationAction* action_of(WebKitPolicyDecision* decision) {
    return webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

// Links and forms aimed at a window that does not exist ask first; refused
// here, they never reach "create".
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& native = *static_cast<NativeWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        detail::at_boundary(detail::stop_program, "navigation",
                            [&] { report_frame_navigation(native, action_of(decision)); });
        return FALSE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    detail::at_boundary(detail::stop_program, "new window",
                        [&] { report_new_window(native, action_of(decision)); });
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// window.open comes here directly; no web view is made for it.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    detail::at_boundary(detail::stop_program, "new window",
                        [&] { report_new_window(*static_cast<NativeWindow*>(data), action); });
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
