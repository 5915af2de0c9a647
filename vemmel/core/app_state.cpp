/*
 * Holds one application's live state: the backend, the shell context, the handlers, the plug-in
 * list and the window records, with plug-ins and windows guarded by mutex_. The backend reports
 * readiness, window events, page loads, page messages, new-window requests and menu or tray input,
 * and these turn into handler calls, window bookkeeping and command routing through route. Objects
 * must come from create, because the built-in plug-ins and every WebWindow handle need a shared
 * pointer to the state.
 */
#include "app_state.h"

#include <algorithm>

#include "access/calling_origin.h"
#include "debug_log.h"
#include "ipc/new_window.h"
#include "ipc/page_request.h"
#include "ipc/router.h"
#include "ipc/scripts.h"
#include "plugins/event/event_plugin.h"
#include "plugins/shared/builtin_plugins.h"
#include "profile_folders.h"
#include "vemmel/assets.h"
#include "vemmel/error_line.h"
#include "vemmel/fatal.h"

namespace vemmel::detail {
namespace {

// The page a message comes from, as the access check and the plug-ins see it.
CallingPage calling_page(const std::string& window_label, PageSender sender) {
    // A frame is described only when the sender gave a frame address; a missing frame origin
    // becomes the string "null".
    std::optional<SendingFrame> frame;
    if (sender.frame_address) {
        frame = SendingFrame{*sender.frame_address, sender.frame_origin.value_or("null")};
    }
    return CallingPage{window_label, window_label,
                       calling_origin(sender.page_address, frame, shell_registered_schemes),
                       std::move(sender.document)};
}

}  // namespace

std::shared_ptr<AppState> AppState::create(std::shared_ptr<Backend> backend, ShellContext context,
                                           AppHandlers handlers) {
    auto state = std::make_shared<AppState>(Made{}, std::move(backend), std::move(context),
                                            std::move(handlers));
    // The built-ins need a link to a state that already lives in a shared pointer, so they cannot
    // be made in the constructor.
    state->builtins_ = std::make_unique<plugins::BuiltinPlugins>(plugins::AppLink(state));
    return state;
}

AppState::AppState(Made, std::shared_ptr<Backend> backend, ShellContext context,
                   AppHandlers handlers)
    : backend_(std::move(backend)), context_(std::move(context)), handlers_(std::move(handlers)) {}

AppState::~AppState() = default;

void AppState::add_plugin(std::shared_ptr<Plugin> plugin) {
    const std::lock_guard lock(mutex_);
    // A plug-in with the same name is replaced, and the newest goes last.
    std::erase_if(plugins_,
                  [&](const auto& existing) { return existing->name() == plugin->name(); });
    plugins_.push_back(std::move(plugin));
}

std::vector<std::string> AppState::plugin_names() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(plugins_.size());
    for (const auto& plugin : plugins_) {
        names.emplace_back(plugin->name());
    }
    return names;
}

std::shared_ptr<Plugin> AppState::find_plugin(std::string_view name) const {
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(plugins_.begin(), plugins_.end(),
                                    [&](const auto& plugin) { return plugin->name() == name; });
    // The shared pointer handed out keeps the plug-in alive even if it is replaced meanwhile.
    return found == plugins_.end() ? nullptr : *found;
}

std::optional<WebWindow> AppState::find_window(std::string_view label) {
    const std::lock_guard lock(mutex_);
    for (const auto& record : windows_) {
        if (record.label == label) {
            // The handle holds the state through shared_from_this, so a window handle keeps the
            // whole state alive.
            return WebWindow(shared_from_this(), record.id, record.label);
        }
    }
    return std::nullopt;
}

std::optional<WebWindow> AppState::find_window(WindowId id) {
    const std::lock_guard lock(mutex_);
    for (const auto& record : windows_) {
        if (record.id == id) {
            return WebWindow(shared_from_this(), record.id, record.label);
        }
    }
    return std::nullopt;
}

WebViewSetup AppState::webview_setup() const {
    WebViewSetup setup;
    const auto& identifier = context_.config.identifier;
    if (auto folders = profile_folders(current_profile_environment(), identifier); folders.ok()) {
        setup.data_directory = std::move(folders->data);
        setup.cache_directory = std::move(folders->cache);
    } else {
        // Missing profile folders are not fatal; the web view gets the reason instead of
        // directories.
        setup.no_profile_reason = folders.error().text;
    }
    setup.trusted_certificate = context_.config.trusted_certificate;
    setup.icon = context_.default_window_icon;
    // The core bridge publishes the page-side global object that the
    // plug-ins' scripts attach to, so it goes first.
    if (context_.config.page_global_api) {
        setup.user_scripts.emplace_back(core_bridge_script);
    }
    // Page scripts follow the core bridge, in the context's order.
    for (const auto script : context_.page_scripts) {
        setup.user_scripts.emplace_back(script);
    }
    return setup;
}

void AppState::on_ready() {
    if (context_.assets) {
        context_.assets->on_setup();
    }
    const auto setup = webview_setup();
    for (const auto& definition : context_.config.windows) {
        // Windows are created in configuration order, and any failure stops the program. Each
        // record is added under the lock as soon as its window exists.
        auto created = backend_->create_window(definition, setup);
        if (!created.ok()) {
            fatal_stop(FatalKind::FailedResult, "Failed to setup app: " + created.error().text);
        }
        const std::lock_guard lock(mutex_);
        windows_.push_back(WindowRecord{definition.label, *created});
    }

    // Set-up runs at most once: the handler leaves its slot before it runs.
    auto handler = std::exchange(handlers_.setup, nullptr);
    if (handler) {
        auto app = handle();
        if (auto status = handler(app); !status.ok()) {
            fatal_stop(
                FatalKind::FailedResult,
                "Failed to setup app: error encountered during setup hook: " + status.error().text);
        }
    }
}

void AppState::on_window_event(WindowId id, WindowEvent& event) {
    auto window = find_window(id);
    if (!window) {
        return;
    }
    // Handlers see the event before the close is acted on, so any of them can veto it.
    for (const auto& handler : handlers_.window_events) {
        handler(*window, event);
    }

    if (const auto* close = std::get_if<CloseRequest>(&event); close && !close->is_vetoed()) {
        (void)backend_->destroy_window(id);
        return;
    }

    if (std::holds_alternative<WindowDestroyed>(event)) {
        // A destroyed window's page state is dropped first, then its record. When it was the last
        // window, the application asks to exit with code 0.
        page_gone(id);
        bool none_left = false;
        {
            // Removal and the emptiness test share one lock, so two windows destroyed together
            // cannot both miss seeing the list empty.
            const std::lock_guard lock(mutex_);
            std::erase_if(windows_, [&](const auto& record) { return record.id == id; });
            none_left = windows_.empty();
        }
        if (none_left) {
            backend_->request_exit(0);
        }
    }
}

void AppState::page_gone(WindowId id) {
    new_window_intents_.forget(id);
    builtins_->page_gone(id);
    std::vector<std::shared_ptr<Plugin>> plugins;
    {
        const std::lock_guard lock(mutex_);
        // The list is copied so that the plug-ins' callbacks run with the lock released.
        plugins = plugins_;
    }
    for (const auto& plugin : plugins) {
        plugin->on_page_gone(id);
    }
}

void AppState::on_page_load(WindowId id, const PageLoadInfo& info) {
    // A new document has none of the old one's callbacks, keys or listeners.
    if (info.phase == PageLoadInfo::Phase::Started) {
        page_gone(id);
    }
    auto handler = handlers_.page_load;
    // Nothing runs when the handler is absent or holds no function.
    if (!handler || !*handler) {
        return;
    }
    auto window = find_window(id);
    if (!window) {
        fatal_stop(FatalKind::MissingValue, "a web view reported a page load without its window");
    }
    (*handler)(WebView(*window), info);
}

Result<LocalResponse> AppState::serve_local_page(std::string_view address) {
    if (!context_.assets) {
        return make_error("the application has no local pages");
    }
    return vemmel::serve_local_page(*context_.assets, address, context_.config.security_policy,
                                    debug_log);
}

void AppState::on_menu_item_activated(MenuId menu, std::string_view item) {
    // Only a checkable item yields a new check state, which is mirrored into the native menu
    // before listeners run.
    if (const auto checked = tray_.toggle_check(menu, item)) {
        backend_->set_menu_item_checked(menu, item, *checked);
    }
    const auto app = handle();
    const MenuChoice choice{std::string(item)};
    for (const auto& listener : tray_.menu_listeners()) {
        listener(app, choice);
    }
}

void AppState::on_tray_pointer_event(const TrayPointerEvent& event) {
    if (const auto handler = tray_.icon_handler(event.id)) {
        handler(TrayIcon(handle(), event.id), event);
    }
}

void AppState::on_page_message(WindowId id, IncomingPageMessage message, PageAnswerSender send) {
    // The reply is made first, so every early return below still answers the page with an error.
    CommandReply reply(std::move(send));
    auto window = find_window(id);
    if (!window) {
        reply.answer_error("the calling window is gone");
        return;
    }
    auto request = parse_page_request(message.request);
    if (!request.ok()) {
        reply.answer_error(request.error().text);
        return;
    }
    route(PageMessage{std::move(request->command), std::move(request->arguments),
                      calling_page(window->label(), std::move(message.sender))},
          std::move(reply));
}

void AppState::on_new_window_intent(WindowId id, NewWindowIntent intent) {
    new_window_intents_.add(id, std::move(intent));
}

void AppState::on_new_window_request(WindowId id, const NewWindowRequest& request) {
    auto window = find_window(id);
    if (!window) {
        return;
    }
    // A request that no frame announced is nobody's, and nobody holds a grant.
    auto intent = new_window_intents_.take(id, request);
    if (!hands_over_whole(request)) {
        write_error_line(not_handed_over_line(request));
        return;
    }
    // Without an announcing frame, the requester is the opaque origin of the requested address,
    // with no document.
    auto requester =
        intent ? calling_page(window->label(), std::move(intent->sender))
               : CallingPage{
                     window->label(), window->label(), PageOrigin::opaque(request.address), {}};
    // Nobody waits for the answer; a refusal is worth a line for debugging.
    CommandReply reply([address = request.address](const PageAnswer& answer) {
        if (!answer.ok()) {
            debug_log("new window for " + address + " not opened: " + answer.error().text);
        }
    });
    route(new_window_open(request, std::move(requester)), std::move(reply));
}

void AppState::on_frame_navigation(WindowId id, const FrameNavigation& navigation) {
    new_window_intents_.settle(id, navigation);
}

void AppState::route(PageMessage message, CommandReply reply) {
    // Lookups go to registered plug-ins, the application's command handlers and the built-ins;
    // they capture this, so they are valid only while this state lives.
    RouteTargets targets{[this](std::string_view name) { return find_plugin(name); },
                         &handlers_.commands};
    targets.find_builtin = [this](std::string_view name) { return builtins_->find(name); };
    route_page_command(std::move(message), std::move(reply), context_.authority.get(), targets);
}

}  // namespace vemmel::detail
