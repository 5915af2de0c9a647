#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vemmel/app_shell.h"
#include "vemmel/result.h"

namespace vemmel {

// A page function's number, from window.__VEMMEL__.core.transformCallback.
using CallbackId = std::uint32_t;

// A page function as the shell keeps it: the document that made it (the
// calling page's `document`) and its number there.
struct PageCallback {
    std::string document;
    CallbackId id = 0;
};

// The script that calls the callback with the payload. The payload travels
// as JSON text inside an ASCII string literal, and the page's core parses
// it, so nothing in it can run as code.
std::string page_callback_script(CallbackId callback, const nlohmann::json& payload);

// Calls the callback with the payload, from any thread, while the document
// that made it is the window's top document; a call for a document that is
// gone is dropped, never delivered to the one after it. Callbacks of
// sub-frames are not reachable.
Status emit_to_page(const WebWindow& window, const PageCallback& callback,
                    const nlohmann::json& payload);

// Emits an event of the built-in plug-in "event" from the shell: to every
// listener, or to the listeners without a target and those of the window
// labelled `target`. Each receives {event, id, payload}.
void emit_event(const AppShell& app, std::string_view event, const nlohmann::json& payload);
void emit_event_to(const AppShell& app, std::string_view target, std::string_view event,
                   const nlohmann::json& payload);

}  // namespace vemmel
