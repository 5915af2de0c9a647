#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/config.h"
#include "vemmel/events.h"
#include "vemmel/geometry.h"
#include "vemmel/image.h"
#include "vemmel/native_webview.h"
#include "vemmel/result.h"

namespace vemmel {

using WindowId = std::uint64_t;

// What a web view needs besides its window definition.
struct WebViewSetup {
    // Scripts run at document start in every page, in this order.
    std::vector<std::string> user_scripts;
    // The engine's profile and cache folders; empty when no private folder
    // could be had, and then the engine keeps nothing, for the reason given.
    std::string data_directory;
    std::string cache_directory;
    std::string no_profile_reason;
    std::optional<TrustedCertificate> trusted_certificate;
    // The window's icon; the platform's own when absent.
    std::optional<ImageView> icon;
};

// A monitor as the desktop names it, in physical pixels.
struct NamedMonitor {
    std::string name;
    Monitor monitor;
    bool primary = false;
};

// Top-level windows, each with one web view, and the desktop they are on.
// Called on the event-loop thread.
//
// Every operation on a window that is not there (never made, destroyed, or
// gone with its native window) answers "window not found" and reaches no
// platform code; an implementation's hook is only called for a window it
// has. Window events, page loads and page messages reach the shell through
// `BackendEvents` on the event-loop thread, in the order the platform
// received them.
class WindowBackend {
  public:
    virtual ~WindowBackend() = default;

    Result<WindowId> create_window(const WindowDefinition& definition, const WebViewSetup& setup) {
        return create_window_impl(definition, setup);
    }
    // Destroys the window without a close request.
    Status destroy_window(WindowId window) {
        return checked(window, [&] { return destroy_window_impl(window); });
    }

    // Showing and state.
    Status show(WindowId window) {
        return checked(window, [&] { return show_impl(window); });
    }
    Status hide(WindowId window) {
        return checked(window, [&] { return hide_impl(window); });
    }
    // Iconifies the window: the window manager keeps offering it (a task bar
    // entry) where a hidden window would be gone from the desktop.
    Status minimize(WindowId window) {
        return checked(window, [&] { return minimize_impl(window); });
    }
    Status maximize(WindowId window) {
        return checked(window, [&] { return maximize_impl(window); });
    }
    Status unmaximize(WindowId window) {
        return checked(window, [&] { return unmaximize_impl(window); });
    }
    Status set_focus(WindowId window) {
        return checked(window, [&] { return set_focus_impl(window); });
    }
    Status set_fullscreen(WindowId window, bool fullscreen) {
        return checked(window, [&] { return set_fullscreen_impl(window, fullscreen); });
    }
    Status set_maximizable(WindowId window, bool maximizable) {
        return checked(window, [&] { return set_maximizable_impl(window, maximizable); });
    }
    Status set_resizable(WindowId window, bool resizable) {
        return checked(window, [&] { return set_resizable_impl(window, resizable); });
    }
    Status set_title(WindowId window, std::string_view title) {
        return checked(window, [&] { return set_title_impl(window, title); });
    }
    Result<bool> is_visible(WindowId window) {
        return checked(window, [&] { return is_visible_impl(window); });
    }
    Result<bool> is_focused(WindowId window) {
        return checked(window, [&] { return is_focused_impl(window); });
    }
    Result<bool> is_minimized(WindowId window) {
        return checked(window, [&] { return is_minimized_impl(window); });
    }
    Result<bool> is_maximized(WindowId window) {
        return checked(window, [&] { return is_maximized_impl(window); });
    }
    Result<bool> is_fullscreen(WindowId window) {
        return checked(window, [&] { return is_fullscreen_impl(window); });
    }
    Result<bool> is_decorated(WindowId window) {
        return checked(window, [&] { return is_decorated_impl(window); });
    }
    Result<bool> is_closable(WindowId window) {
        return checked(window, [&] { return is_closable_impl(window); });
    }
    Result<bool> is_minimizable(WindowId window) {
        return checked(window, [&] { return is_minimizable_impl(window); });
    }
    Result<bool> is_maximizable(WindowId window) {
        return checked(window, [&] { return is_maximizable_impl(window); });
    }
    Result<bool> is_resizable(WindowId window) {
        return checked(window, [&] { return is_resizable_impl(window); });
    }
    Result<std::string> title(WindowId window) {
        return checked(window, [&] { return title_impl(window); });
    }
    // The theme the window is drawn in.
    Result<Theme> theme(WindowId window) {
        return checked(window, [&] { return theme_impl(window); });
    }

    // Geometry, in physical pixels.
    Result<Size> inner_size(WindowId window) {
        return checked(window, [&] { return inner_size_impl(window); });
    }
    Result<Size> outer_size(WindowId window) {
        return checked(window, [&] { return outer_size_impl(window); });
    }
    // The top-left corner of the window's content area on the desktop.
    Result<Position> inner_position(WindowId window) {
        return checked(window, [&] { return inner_position_impl(window); });
    }
    Result<Position> outer_position(WindowId window) {
        return checked(window, [&] { return outer_position_impl(window); });
    }
    Status set_outer_position(WindowId window, Position position) {
        return checked(window, [&] { return set_outer_position_impl(window, position); });
    }
    Result<double> scale_factor(WindowId window) {
        return checked(window, [&] { return scale_factor_impl(window); });
    }
    Result<Monitor> current_monitor(WindowId window) {
        return checked(window, [&] { return current_monitor_impl(window); });
    }

    // The desktop.
    // Every monitor of the desktop, in the desktop's order.
    Result<std::vector<NamedMonitor>> monitors() { return monitors_impl(); }
    // The pointer on the desktop.
    Result<Position> cursor_position() { return cursor_position_impl(); }

    // The web view.
    Result<std::string> url(WindowId window) {
        return checked(window, [&] { return url_impl(window); });
    }
    Status eval_script(WindowId window, std::string_view script) {
        return checked(window, [&] { return eval_script_impl(window, script); });
    }
    // Evaluates the script in the window's top document, beside the shell's
    // bridge, only while that is the document with this token: a call for a
    // document that is gone reaches no other.
    Status eval_in_document(WindowId window, std::string_view document, std::string_view script) {
        return checked(window, [&] { return eval_in_document_impl(window, document, script); });
    }
    // The web view inside its window.
    Result<Position> webview_position(WindowId window) {
        return checked(window, [&] { return webview_position_impl(window); });
    }
    Result<Size> webview_size(WindowId window) {
        return checked(window, [&] { return webview_size_impl(window); });
    }
    // Opens the web engine's inspector, or closes it when it is open; an
    // error when the web view's developer extras are off.
    Status toggle_devtools(WindowId window) {
        return checked(window, [&] { return toggle_devtools_impl(window); });
    }
    // Runs the callback at once, on the calling thread, with the window's
    // native web view.
    Status with_webview(WindowId window, const NativeWebViewCallback& callback) {
        return checked(window, [&] { return with_webview_impl(window, callback); });
    }

  protected:
    // Whether the platform has the window now.
    virtual bool has_window_impl(WindowId window) const = 0;

    virtual Result<WindowId> create_window_impl(const WindowDefinition& definition,
                                                const WebViewSetup& setup) = 0;
    virtual Status destroy_window_impl(WindowId window) = 0;

    virtual Status show_impl(WindowId window) = 0;
    virtual Status hide_impl(WindowId window) = 0;
    virtual Status minimize_impl(WindowId window) = 0;
    virtual Status maximize_impl(WindowId window) = 0;
    virtual Status unmaximize_impl(WindowId window) = 0;
    virtual Status set_focus_impl(WindowId window) = 0;
    virtual Status set_fullscreen_impl(WindowId window, bool fullscreen) = 0;
    virtual Status set_maximizable_impl(WindowId window, bool maximizable) = 0;
    virtual Status set_resizable_impl(WindowId window, bool resizable) = 0;
    virtual Status set_title_impl(WindowId window, std::string_view title) = 0;
    virtual Result<bool> is_visible_impl(WindowId window) = 0;
    virtual Result<bool> is_focused_impl(WindowId window) = 0;
    virtual Result<bool> is_minimized_impl(WindowId window) = 0;
    virtual Result<bool> is_maximized_impl(WindowId window) = 0;
    virtual Result<bool> is_fullscreen_impl(WindowId window) = 0;
    virtual Result<bool> is_decorated_impl(WindowId window) = 0;
    virtual Result<bool> is_closable_impl(WindowId window) = 0;
    virtual Result<bool> is_minimizable_impl(WindowId window) = 0;
    virtual Result<bool> is_maximizable_impl(WindowId window) = 0;
    virtual Result<bool> is_resizable_impl(WindowId window) = 0;
    virtual Result<std::string> title_impl(WindowId window) = 0;
    virtual Result<Theme> theme_impl(WindowId window) = 0;

    virtual Result<Size> inner_size_impl(WindowId window) = 0;
    virtual Result<Size> outer_size_impl(WindowId window) = 0;
    virtual Result<Position> inner_position_impl(WindowId window) = 0;
    virtual Result<Position> outer_position_impl(WindowId window) = 0;
    virtual Status set_outer_position_impl(WindowId window, Position position) = 0;
    virtual Result<double> scale_factor_impl(WindowId window) = 0;
    virtual Result<Monitor> current_monitor_impl(WindowId window) = 0;

    virtual Result<std::vector<NamedMonitor>> monitors_impl() = 0;
    virtual Result<Position> cursor_position_impl() = 0;

    virtual Result<std::string> url_impl(WindowId window) = 0;
    virtual Status eval_script_impl(WindowId window, std::string_view script) = 0;
    virtual Status eval_in_document_impl(WindowId window, std::string_view document,
                                         std::string_view script) = 0;
    virtual Result<Position> webview_position_impl(WindowId window) = 0;
    virtual Result<Size> webview_size_impl(WindowId window) = 0;
    virtual Status toggle_devtools_impl(WindowId window) = 0;
    virtual Status with_webview_impl(WindowId window, const NativeWebViewCallback& callback) = 0;

  private:
    template <class Operation>
    auto checked(WindowId window, Operation operation) -> decltype(operation()) {
        if (!has_window_impl(window)) {
            return make_error("window not found");
        }
        return operation();
    }
};

}  // namespace vemmel
