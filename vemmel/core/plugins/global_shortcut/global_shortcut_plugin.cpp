/*
 * Implements the global-shortcut plug-in. It grabs keys through the backend, routes each press or
 * release to the program's handler and to the page callback that registered the key, and serves
 * the page commands that add, query and release keys. Key callbacks reach the plug-in only through
 * a weak pointer to the shared Dispatch, which holds the handler and, under page_mutex, the page
 * handlers keyed by HotKey::to_string(). registered_ is guarded by mutex_. setup must run before
 * any grab, because register_keys fetches the application through the link.
 */
#include "global_shortcut_plugin.h"

#include <algorithm>

#include "ipc/arguments.h"
#include "ipc/command_table.h"
#include "vemmel/page_callback.h"

namespace vemmel::plugins {

using detail::answer_call;
using detail::ArgumentReader;

GlobalShortcutPlugin::GlobalShortcutPlugin(std::vector<HotKey> keys, HotKeyHandler handler,
                                           std::vector<HotKey> keys_during_dialogs)
    : initial_keys_(std::move(keys)),
      keys_during_dialogs_(std::move(keys_during_dialogs)),
      dispatch_(std::make_shared<Dispatch>()) {
    // The handler lives in Dispatch so that key callbacks can reach it through their weak pointer.
    dispatch_->handler = std::move(handler);
}

Status GlobalShortcutPlugin::setup(AppShell& app) {
    // installed is set only after the initial grab, so presses that arrive while setup is still
    // grabbing are dropped.
    VEMMEL_TRY(LinkedPlugin::setup(app));
    VEMMEL_TRY(register_keys(initial_keys_));
    dispatch_->installed = true;
    return success();
}

Status GlobalShortcutPlugin::register_keys(const std::vector<HotKey>& keys) {
    VEMMEL_TRY_ASSIGN(const auto app, application());
    Backend& platform = app->backend();
    const std::lock_guard lock(mutex_);
    std::vector<HotKey> grabbed;
    for (const auto& key : keys) {
        // AtOnce applies only to keys listed as during-dialogs; every other key waits behind modal
        // dialogs.
        const auto delivery =
            std::ranges::find(keys_during_dialogs_, key) != keys_during_dialogs_.end()
                ? HotKeyDelivery::AtOnce
                : HotKeyDelivery::BehindModalDialogs;
        std::weak_ptr<Dispatch> weak = dispatch_;
        // The callback captures the key and a weak Dispatch rather than the plug-in, so it does
        // nothing once the plug-in is dropped, before setup finishes, or when the application link
        // fails.
        auto on_event = [weak, link = link(), key](HotKeyState state) {
            const auto dispatch = weak.lock();
            if (!dispatch || !dispatch->installed) {
                return;
            }
            const auto linked = link.get();
            if (!linked.ok()) {
                return;
            }
            const auto& app_state = *linked;
            const AppShell app(app_state);
            if (dispatch->handler) {
                dispatch->handler(app, HotKeyEvent{key, key.id(), state});
            }
            // The page handler is copied out under page_mutex so the page is called without
            // holding the lock, and only after the program's handler has run.
            std::optional<PageHandler> page;
            {
                const std::lock_guard page_lock(dispatch->page_mutex);
                const auto found = dispatch->page_handlers.find(key.to_string());
                if (found != dispatch->page_handlers.end()) {
                    page = found->second;
                }
            }
            if (page) {
                if (const auto window = app_state->find_window(page->window)) {
                    (void)emit_to_page(
                        *window, page->callback,
                        {{"shortcut", page->shortcut},
                         {"id", key.id()},
                         {"state", state == HotKeyState::Pressed ? "Pressed" : "Released"}});
                }
            }
        };
        auto status = platform.register_hot_key(key, std::move(on_event), delivery);
        // On failure, the keys grabbed earlier in this call are released, so the call grabs all or
        // none; registered_ changes only after every grab succeeds.
        if (!status.ok()) {
            // Keys grabbed for nothing would stay dead in every other program.
            for (const auto& taken : grabbed) {
                (void)platform.unregister_hot_key(taken);
            }
            return status.error();
        }
        grabbed.push_back(key);
    }
    registered_.insert(registered_.end(), grabbed.begin(), grabbed.end());
    return success();
}

Status GlobalShortcutPlugin::unregister_keys(const std::vector<HotKey>& keys) {
    // The key loses its page callback with its grab.
    {
        // Page handlers are erased for all keys first, under their own lock, so a press that races
        // the release finds no page callback.
        const std::lock_guard page_lock(dispatch_->page_mutex);
        for (const auto& key : keys) {
            dispatch_->page_handlers.erase(key.to_string());
        }
    }
    VEMMEL_TRY_ASSIGN(const auto app, application());
    const std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
        // The first backend failure stops the loop: keys before it are released and removed from
        // registered_, later keys stay registered, though all their page handlers are already
        // gone.
        VEMMEL_TRY(app->backend().unregister_hot_key(key));
        std::erase(registered_, key);
    }
    return success();
}

bool GlobalShortcutPlugin::is_own_key(const HotKey& key) const {
    // Only keys passed to the constructor count, not keys the shell grabs later through
    // register_keys.
    return std::ranges::find(initial_keys_, key) != initial_keys_.end();
}

bool GlobalShortcutPlugin::is_registered(const HotKey& key) const {
    const std::lock_guard lock(mutex_);
    return std::find(registered_.begin(), registered_.end(), key) != registered_.end();
}

// The page commands: register, unregister and is_registered.
namespace {

struct PageKey {
    std::string text;
    HotKey key;
};

// The argument "shortcuts": a list of key texts, or one text.
Result<std::vector<PageKey>> read_keys(std::string_view command, std::string_view argument,
                                       const PageCommandCall& call) {
    // Lookups use the parsed HotKey, while the text keeps the page's spelling for messages and for
    // PageHandler::shortcut.
    const ArgumentReader arguments(command, call);
    VEMMEL_TRY_ASSIGN(auto value, arguments.value(argument));
    std::vector<std::string> texts;
    if (value->is_string()) {
        texts.push_back(value->get<std::string>());
    } else {
        VEMMEL_TRY_ASSIGN(texts, arguments.strings(argument));
    }
    std::vector<PageKey> keys;
    for (auto& text : texts) {
        auto key = HotKey::parse(text);
        if (!key.ok()) {
            // A text that fails to parse becomes an invalid-argument error naming the argument,
            // and none of the keys is returned.
            return arguments.invalid(argument, key.error().text);
        }
        keys.push_back(PageKey{std::move(text), std::move(key).value()});
    }
    return keys;
}

}  // namespace

std::span<const detail::PluginCommand<GlobalShortcutPlugin>> GlobalShortcutPlugin::commands() {
    using detail::answered;
    using Self = GlobalShortcutPlugin;
    static constexpr detail::PluginCommand<GlobalShortcutPlugin> table[] = {
        {"is_registered", answered<&Self::is_registered_from_page>},
        {"register", answered<&Self::register_from_page>},
        {"register_all", answered<&Self::register_from_page>},
        {"unregister", answered<&Self::unregister_from_page>},
        {"unregister_all", answered<&Self::unregister_all_from_page>},
    };
    return table;
}

Result<nlohmann::json> GlobalShortcutPlugin::is_registered_from_page(std::string_view command,
                                                                     const PageCommandCall& call) {
    // This command reads the argument "shortcut", not "shortcuts".
    VEMMEL_TRY_ASSIGN(const auto keys, read_keys(command, "shortcut", call));
    // An empty list answers false; any non-empty list answers true only if every key is
    // registered.
    bool all = !keys.empty();
    for (const auto& key : keys) {
        all = all && is_registered(key.key);
    }
    return nlohmann::json(all);
}

Result<nlohmann::json> GlobalShortcutPlugin::register_from_page(std::string_view command,
                                                                const PageCommandCall& call) {
    VEMMEL_TRY_ASSIGN(auto keys, read_keys(command, "shortcuts", call));
    VEMMEL_TRY_ASSIGN(auto callback, ArgumentReader(command, call).u32("handler"));
    VEMMEL_TRY_ASSIGN(const auto window, calling_window(call));
    std::vector<HotKey> grab;
    for (const auto& key : keys) {
        // A key held by the program or a page, or one listed twice in the same call, fails the
        // whole call before anything changes.
        if (is_registered(key.key) || std::find(grab.begin(), grab.end(), key.key) != grab.end()) {
            return make_error("shortcut " + key.text + " is already registered");
        }
        grab.push_back(key.key);
    }
    {
        // In place before the grab: a press can come as soon as it is taken.
        const std::lock_guard page_lock(dispatch_->page_mutex);
        for (const auto& key : keys) {
            // Handlers are keyed by the parsed key's to_string(), so two spellings of one key
            // share an entry.
            dispatch_->page_handlers[key.key.to_string()] =
                PageHandler{key.text, window.id(), PageCallback{call.page().document, callback}};
        }
    }
    // If the grab fails, the page handlers just added are erased again before the error is
    // returned.
    if (auto status = register_keys(grab); !status.ok()) {
        const std::lock_guard page_lock(dispatch_->page_mutex);
        for (const auto& key : grab) {
            dispatch_->page_handlers.erase(key.to_string());
        }
        return status.error();
    }
    return nlohmann::json(nullptr);
}

Result<nlohmann::json> GlobalShortcutPlugin::unregister_from_page(std::string_view command,
                                                                  const PageCommandCall& call) {
    VEMMEL_TRY_ASSIGN(auto keys, read_keys(command, "shortcuts", call));
    std::vector<HotKey> release;
    for (const auto& key : keys) {
        // All checks run before any release, so refusing a program key or an unregistered key
        // leaves every key held.
        if (is_own_key(key.key)) {
            return make_error("shortcut " + key.text +
                              " belongs to the program and cannot be unregistered");
        }
        if (!is_registered(key.key)) {
            return make_error("shortcut " + key.text + " is not registered");
        }
        release.push_back(key.key);
    }
    VEMMEL_TRY(unregister_keys(release));
    return nlohmann::json(nullptr);
}

std::vector<HotKey> GlobalShortcutPlugin::page_keys(std::optional<WindowId> window) const {
    std::vector<HotKey> keys;
    const std::lock_guard page_lock(dispatch_->page_mutex);
    for (const auto& [text, handler] : dispatch_->page_handlers) {
        if (window && handler.window != *window) {
            continue;
        }
        // Keys are rebuilt from their stored to_string() texts; a text that no longer parses is
        // skipped.
        if (auto key = HotKey::parse(text); key.ok()) {
            keys.push_back(std::move(key).value());
        }
    }
    return keys;
}

// Releases the keys that pages registered; the plug-in's own keys stay.
Result<nlohmann::json> GlobalShortcutPlugin::unregister_all_from_page(std::string_view,
                                                                      const PageCommandCall&) {
    // Keys that the shell grabbed through register_keys have no page handler, so they stay grabbed
    // as well.
    VEMMEL_TRY(unregister_keys(page_keys(std::nullopt)));
    return nlohmann::json(nullptr);
}

// Each key is released in its own call with its status ignored, so a failure on one key does not
// keep the window's other keys.
void GlobalShortcutPlugin::on_page_gone(std::uint64_t window) {
    // A key the desktop no longer lets us hold is released all the same.
    for (const auto& key : page_keys(window)) {
        (void)unregister_keys({key});
    }
}

}  // namespace vemmel::plugins
