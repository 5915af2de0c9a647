/*
 * Implements the event plug-in's page commands and the shell's emit. listen records a Listener
 * holding a fresh id, the event name, an optional target label, the calling window and the page
 * callback; unlisten and on_page_gone remove listeners. emit copies the matching listeners under
 * mutex_ and then delivers the payload to each listener's window. listeners_ and next_id_ are only
 * touched under mutex_.
 */
#include "event_plugin.h"

#include <algorithm>

#include "app_state.h"
#include "ipc/arguments.h"
#include "ipc/command_table.h"

namespace vemmel::plugins {
namespace {

using detail::ArgumentReader;

// Reads argument "event" and checks it with is_valid_event_name, so "app:ready" passes and "a b"
// fails with an invalid-argument error.
Result<std::string> read_event_name(const ArgumentReader& arguments) {
    auto name = arguments.string("event");
    if (!name.ok()) {
        return name.error();
    }
    if (!is_valid_event_name(*name)) {
        return arguments.invalid("event",
                                 "Event name must include only alphanumeric characters, `-`, "
                                 "`/`, `:` and `_`.");
    }
    return name;
}

// A target is a window label, or {kind, label}; the kind "Any" (or no
// target) stands for everyone.
Result<std::optional<std::string>> read_target(const ArgumentReader& arguments, bool required) {
    // A null value is treated as no target, which is an error only when the caller requires one.
    auto value = arguments.optional_value("target");
    if (!value.ok()) {
        return value.error();
    }
    const nlohmann::json* target = value->is_null() ? nullptr : &*value;
    if (target == nullptr) {
        if (required) {
            return arguments.missing("target");
        }
        return std::optional<std::string>();
    }
    if (target->is_string()) {
        return std::optional<std::string>(target->get<std::string>());
    }
    if (target->is_object()) {
        const auto kind = target->find("kind");
        // A kind "Any" wins over a label in the same object, so {kind: "Any", label: "main"} still
        // means everyone.
        if (kind != target->end() && *kind == "Any") {
            return std::optional<std::string>();
        }
        const auto label = target->find("label");
        if (label != target->end() && label->is_string()) {
            return std::optional<std::string>(label->get<std::string>());
        }
        // An object that has neither kind "Any" nor a string label is rejected instead of being
        // read as everyone.
        return arguments.invalid("target", "a target names a kind \"Any\" or a label");
    }
    // Numbers, booleans and arrays end here as a type error.
    return arguments.type_error("target", *target, "a target");
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
    // Only the ASCII ranges pass, so each byte of a multi-byte UTF-8 character fails the check.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

std::span<const detail::PluginCommand<EventPlugin>> EventPlugin::commands() {
    using detail::answered;
    // "emit" and "emit_to" share emit_command and differ only in whether a target is required.
    static constexpr detail::PluginCommand<EventPlugin> table[] = {
        {"emit", answered<&EventPlugin::emit_to_all>},
        {"emit_to", answered<&EventPlugin::emit_to_target>},
        {"listen", answered<&EventPlugin::listen>},
        {"unlisten", answered<&EventPlugin::unlisten>},
    };
    return table;
}

Result<nlohmann::json> EventPlugin::emit_to_all(std::string_view command,
                                                const PageCommandCall& call) {
    return emit_command(command, call, false);
}

Result<nlohmann::json> EventPlugin::emit_to_target(std::string_view command,
                                                   const PageCommandCall& call) {
    return emit_command(command, call, true);
}

Result<nlohmann::json> EventPlugin::listen(std::string_view command, const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto event = read_event_name(arguments);
    if (!event.ok()) {
        return event.error();
    }
    auto target = read_target(arguments, false);
    if (!target.ok()) {
        return target.error();
    }
    auto handler = arguments.u32("handler");
    if (!handler.ok()) {
        return handler.error();
    }
    const auto window = calling_window(call);
    if (!window.ok()) {
        return window.error();
    }
    const std::lock_guard lock(mutex_);
    // Ids start at 1 and grow with each listen, giving the page a distinct id to pass back to
    // unlisten.
    const auto id = next_id_++;
    listeners_.push_back(Listener{id, std::move(event).value(), std::move(target).value(),
                                  window->id(), PageCallback{call.page().document, *handler}});
    return nlohmann::json(id);
}

Result<nlohmann::json> EventPlugin::unlisten(std::string_view command,
                                             const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto event = read_event_name(arguments);
    if (!event.ok()) {
        return event.error();
    }
    auto id = arguments.u32("eventId");
    if (!id.ok()) {
        return id.error();
    }
    const auto app = application();
    if (!app.ok()) {
        return app.error();
    }
    // The window is looked up by the page's label; if it is not found, the predicate matches
    // nothing, yet the call still answers null.
    const auto window = (*app)->find_window(call.page().window_label);
    const std::lock_guard lock(mutex_);
    // A page removes only its own window's listeners.
    std::erase_if(listeners_, [&](const Listener& listener) {
        // Id and event name must both match, so an id sent with another event name removes
        // nothing.
        return listener.id == *id && listener.event == *event && window &&
               listener.window == window->id();
    });
    return nlohmann::json(nullptr);
}

Result<nlohmann::json> EventPlugin::emit_command(std::string_view command,
                                                 const PageCommandCall& call, bool with_target) {
    const ArgumentReader arguments(command, call);
    std::optional<std::string> target;
    // Only emit_to reads a target, and it reads it before the event name, so a missing target is
    // reported first.
    if (with_target) {
        auto read = read_target(arguments, true);
        if (!read.ok()) {
            return read.error();
        }
        target = std::move(read).value();
    }
    auto event = read_event_name(arguments);
    if (!event.ok()) {
        return event.error();
    }
    auto payload = arguments.optional_value("payload");
    if (!payload.ok()) {
        return payload.error();
    }
    emit(*event, *payload, target);
    return nlohmann::json(nullptr);
}

void EventPlugin::emit(std::string_view event, const nlohmann::json& payload,
                       const std::optional<std::string>& target) {
    // Without a reachable application the event is dropped, because the shell-side emit has no
    // result to report.
    const auto app = application();
    if (!app.ok()) {
        return;
    }
    std::vector<Listener> reached;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& listener : listeners_) {
            if (listener.event != event) {
                continue;
            }
            // For example, an emit to "main" reaches listeners whose target is "main" or absent,
            // but not those with target "settings"; an emit with no target reaches every listener
            // of the event.
            if (!target || !listener.target || *listener.target == *target) {
                reached.push_back(listener);
            }
        }
    }
    // Delivered outside the lock: a page's eval may run at once.
    for (const auto& listener : reached) {
        // Listeners whose window has gone are skipped, and emit_to_page's result is ignored, so
        // one failed delivery does not stop the rest.
        if (const auto window = (*app)->find_window(listener.window)) {
            (void)emit_to_page(
                *window, listener.handler,
                {{"event", listener.event}, {"id", listener.id}, {"payload", payload}});
        }
    }
}

// Removes every listener registered from that window, whatever its event or target.
void EventPlugin::on_page_gone(std::uint64_t window) {
    const std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const Listener& listener) { return listener.window == window; });
}

std::size_t EventPlugin::listener_count() const {
    const std::lock_guard lock(mutex_);
    return listeners_.size();
}

}  // namespace vemmel::plugins
