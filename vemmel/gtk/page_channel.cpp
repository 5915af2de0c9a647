#include "page_channel.h"
#include "boundary.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vemmel::gtk {
namespace {

constexpr const char* handler_name = "vemmelIpc";
constexpr const char* link_key = "vemmel-page-channel";

struct ChannelLink {
    GtkBackend* backend = nullptr;
    WindowId window = 0;
};

using LoopTask = std::function<void()>;

gboolean run_loop_task(gpointer data) {
    detail::at_boundary(detail::stop_program, "page answer",
                        [&] { (*static_cast<LoopTask*>(data))(); });
    return G_SOURCE_REMOVE;
}

void delete_loop_task(gpointer data) {
    delete static_cast<LoopTask*>(data);
}

// WebKit objects are touched on the loop thread only. An answer made there
// (most are: the command ran in the message's own turn) goes at once; one
// from another thread waits for a turn of the loop.
template <class Task>
void on_loop(Task&& task) {
    if (g_main_context_is_owner(g_main_context_default())) {
        detail::at_boundary(detail::stop_program, "page answer", task);
        return;
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, run_loop_task, new LoopTask(std::forward<Task>(task)),
                    delete_loop_task);
}

std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One pending answer: the engine's reply object and the script context to
// build the answer in. Answers once; released on the loop thread.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : engine_(std::make_shared<Engine>(Engine{add_reference(reply), add_reference(context)})) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        on_loop([engine = std::move(engine_)]() mutable { engine.reset(); });
    }

    // Sends {"ok": value} or {"error": text} as one string; the page's core
    // turns it into the promise's outcome.
    static void send(const std::shared_ptr<PendingReply>& pending, const PageAnswer& answer) {
        if (pending->sent_.exchange(true)) {
            return;
        }
        // Written around the value's own text, without a copy of the value.
        auto text = answer.ok() ? R"({"ok":)" + dump(answer.value()) + '}'
                                : R"({"error":)" + dump(nlohmann::json(answer.error().text)) + '}';
        on_loop([pending, text = std::move(text)] {
            const auto value =
                adopt(jsc_value_new_string(pending->engine_->context.get(), text.c_str()));
            webkit_script_message_reply_return_value(pending->engine_->reply.get(), value.get());
        });
    }

  private:
    // The engine's objects, let go on the loop thread.
    struct Engine {
        Owned<WebKitScriptMessageReply> reply;
        Owned<JSCContext> context;
    };
    std::shared_ptr<Engine> engine_;
    std::atomic<bool> sent_{false};
};

// A message of the relay: a line each for its kind, the document's token,
// origin and address, then the payload (see channel.js).
struct RelayMessage {
    std::string_view kind;
    std::string_view document;
    std::string_view origin;
    std::string_view address;
    std::string_view payload;
};

std::optional<RelayMessage> read_relay_message(std::string_view text) {
    std::array<std::string_view, 4> lines;
    for (auto& line : lines) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    return RelayMessage{lines[0], lines[1], lines[2], lines[3], text};
}

// The frame that sent the message, as its relay reports it, in the web view
// that shows it.
PageSender sender_of(WebKitWebView* web_view, const RelayMessage& message) {
    const char* uri = webkit_web_view_get_uri(web_view);
    return PageSender{uri != nullptr ? uri : "", std::string(message.address),
                      std::string(message.origin), std::string(message.document)};
}

void deliver(WebKitWebView* web_view, JSCValue* value,
             const std::shared_ptr<PendingReply>& pending) {
    PageAnswerSender sender = [pending](const PageAnswer& answer) {
        PendingReply::send(pending, answer);
    };
    auto* link = static_cast<ChannelLink*>(g_object_get_data(G_OBJECT(web_view), link_key));
    BackendEvents* events = link != nullptr ? link->backend->event_sink() : nullptr;
    if (events == nullptr) {
        sender(make_error("the shell is not running"));
        return;
    }
    GtkBackend& backend = *link->backend;
    g_autofree char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const auto relayed = text != nullptr ? read_relay_message(text) : std::nullopt;
    if (relayed && (relayed->kind == "intent" || relayed->kind == "form-intent")) {
        NewWindowIntent intent{std::string(relayed->payload), relayed->kind == "form-intent",
                               sender_of(web_view, *relayed)};
        backend.deliver([&backend, window = link->window, intent = std::move(intent)]() mutable {
            if (BackendEvents* sink = backend.event_sink()) {
                sink->on_new_window_intent(window, std::move(intent));
            }
        });
        sender(nlohmann::json(nullptr));
        return;
    }
    if (!relayed || relayed->kind != "request") {
        sender(make_error("malformed page command: not a message of the shell's relay"));
        return;
    }
    IncomingPageMessage message{std::string(relayed->payload), sender_of(web_view, *relayed)};
    backend.deliver([&backend, window = link->window, message = std::move(message),
                     sender = std::move(sender)]() mutable {
        if (BackendEvents* sink = backend.event_sink()) {
            sink->on_page_message(window, std::move(message), std::move(sender));
        } else {
            sender(make_error("the shell is not running"));
        }
    });
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    std::shared_ptr<PendingReply> pending;
    detail::at_boundary(
        detail::answer_waiter([&](const std::string& text) {
            if (pending) {
                PendingReply::send(pending, make_error("page command failed: " + text));
            } else {
                webkit_script_message_reply_return_error_message(reply, "page command failed");
            }
        }),
        "page command", [&] {
            pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
            deliver(WEBKIT_WEB_VIEW(data), value, pending);
        });
    // The answer may come later; the pending reply holds its own reference.
    return TRUE;
}

void delete_link(gpointer data) {
    delete static_cast<ChannelLink*>(data);
}

}  // namespace

std::string in_document(std::string_view document, std::string_view script) {
    // The relay keeps its document's token in its world's global object,
    // which no page script can reach.
    const auto token = nlohmann::json(std::string(document))
                           .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return "if (self.vemmelDocument === " + token + ") {\n" + std::string(script) + "\n}";
}

void install_page_channel(NativeWindow& native) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(native.web_view);
    const std::string source(channel_relay_script);
    const auto relay = adopt(webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, channel_world_name, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, relay.get());

    g_object_set_data_full(G_OBJECT(native.web_view), link_key,
                           new ChannelLink{native.backend, native.id}, delete_link);
    // Tied to the web view: the handler goes when the view does.
    g_signal_connect_object(content, "script-message-with-reply-received::vemmelIpc",
                            G_CALLBACK(on_script_message), native.web_view, GConnectFlags{});
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name,
                                                                           channel_world_name);
}

void remove_page_channel(NativeWindow& native) {
    g_object_set_data(G_OBJECT(native.web_view), link_key, nullptr);
}

}  // namespace vemmel::gtk
