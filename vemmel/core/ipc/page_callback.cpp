/*
 * Delivers values to page script. A callback's payload becomes a vemmel:callback DOM event,
 * evaluated in its document through the backend. Named events go through the built-in event
 * plug-in, either to every listener or to one target.
 */
#include "vemmel/page_callback.h"

#include "app_state.h"
#include "plugins/event/event_plugin.h"
#include "plugins/shared/builtin_plugins.h"
#include "shell_access.h"

namespace vemmel {

std::string page_callback_script(CallbackId callback, const nlohmann::json& payload) {
    using nlohmann::json;
    // Invalid UTF-8 in the payload is replaced rather than thrown. For example, id 7 and payload
    // {"a":1} give the detail string 7:{"a":1}.
    const auto data = std::to_string(callback) + ":" +
                      payload.dump(-1, ' ', false, json::error_handler_t::replace);
    // ensure_ascii leaves no line separator or other non-ASCII byte that a
    // script could read differently from JSON.
    const auto literal = json(data).dump(-1, ' ', true, json::error_handler_t::replace);
    return "document.dispatchEvent(new CustomEvent(\"vemmel:callback\",{detail:" + literal + "}));";
}

Status emit_to_page(const WebWindow& window, const PageCallback& callback,
                    const nlohmann::json& payload) {
    // Captures a shared owner of the app state and copies of the ids and the script, so the call
    // stays valid after it is posted to the loop thread.
    auto call = [state = detail::ShellAccess::state(window).shared_from_this(), id = window.id(),
                 document = callback.document,
                 script = page_callback_script(callback.id, payload)] {
        return state->backend().eval_in_document(id, document, script);
    };
    const auto app = window.app();
    if (app.on_loop_thread()) {
        return call();
    }
    // Off the loop thread the script is only queued, so success here means queued, and the eval's
    // own status is dropped.
    app.run_on_loop([call = std::move(call)] { (void)call(); });
    return success();
}

void emit_event(const AppShell& app, std::string_view event, const nlohmann::json& payload) {
    detail::state_of(app).builtins().events().emit(event, payload, std::nullopt);
}

void emit_event_to(const AppShell& app, std::string_view target, std::string_view event,
                   const nlohmann::json& payload) {
    detail::state_of(app).builtins().events().emit(event, payload, std::string(target));
}

}  // namespace vemmel
