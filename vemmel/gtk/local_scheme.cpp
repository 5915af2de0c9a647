/*
 * Answers WebKit requests for the local scheme by asking the shell for each page.
 * register_local_scheme installs on_local_request on a web context, with the backend as callback
 * data, and marks the scheme secure and CORS-enabled. Each request passes its URI to the shell's
 * serve_local_page. A response becomes a WebKit response with status, content type and headers.
 * Every failure finishes the request as a not-found I/O error carrying the failure's text.
 */
#include "local_scheme.h"

#include <string>
#include <vector>

#include "boundary.h"
#include "gtk_backend.h"
#include "vemmel/local_origin.h"

namespace vemmel::gtk {
namespace {

using Body = std::vector<std::uint8_t>;

Result<LocalResponse> answer_for(GtkBackend& backend, WebKitURISchemeRequest* request) {
    // Fails without asking the shell when no event sink is set; a null URI is passed as an empty
    // string.
    BackendEvents* events = backend.event_sink();
    if (events == nullptr) {
        return make_error("the shell is not running");
    }
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    return events->serve_local_page(uri != nullptr ? uri : "");
}

// Takes the response by value so its body can be moved into a heap vector rather than copied.
void finish(WebKitURISchemeRequest* request, LocalResponse response) {
    // The stream reads the body where it is; GLib frees it with the stream.
    auto* body = new Body(std::move(response.body));
    const auto bytes = adopt(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<Body*>(data); }, body));
    const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto answer = adopt(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
    // Pages read the type from the headers (fetch), the engine from the
    // response; both say the same.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    if (response.content_security_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    response.content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes them
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// The handler given to at_boundary builds an error Result from a failure's text, prefixed with
// 'the local page failed: '.
void on_local_request(WebKitURISchemeRequest* request, gpointer data) {
    // A failure becomes a failed load.
    auto answer = detail::at_boundary(
        detail::answer_waiter([](const std::string& text) -> Result<LocalResponse> {
            return make_error("the local page failed: " + text);
        }),
        "local page", [&] { return answer_for(*static_cast<GtkBackend*>(data), request); });
    if (answer.ok()) {
        finish(request, std::move(answer).value());
        return;
    }
    // Also reached when the shell is not running or serve_local_page returns an error.
    const auto error =
        adopt(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, answer.error().text.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace

// The backend's address is the callback data, with no destroy function, so the backend must
// outlive the context's use of the scheme.
void register_local_scheme(WebKitWebContext* context, GtkBackend& backend) {
    const std::string scheme(local_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_local_request, &backend,
                                           nullptr);
    // Local pages are a secure context and may fetch from their own origin.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace vemmel::gtk
