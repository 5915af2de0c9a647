#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vemmel/result.h"
#include "vemmel/url.h"

namespace vemmel {

// Where a window's web view goes first.
struct WindowUrl {
    enum class Kind {
        App,       // a page of the embedded front end, by path
        External,  // an http or https address
        Scheme,    // an address of a scheme registered with the shell
    };
    Kind kind = Kind::App;
    std::string app_path = "index.html";  // for Kind::App
    Url url;                              // for Kind::External and Kind::Scheme

    // Parses a configured address: http and https are external, another
    // scheme is a registered one, and text that is no address names a page.
    static WindowUrl from_text(std::string_view text);
    static Result<WindowUrl> external(std::string_view text);

    std::string to_string() const;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };

struct WindowDefinition {
    std::string label;
    WindowUrl url;
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Vemmel App";
    bool fullscreen = false;
    bool focus = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<Theme> theme;  // none: follow the system
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<std::string> parent;
    std::optional<std::string> proxy_url;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
};

// A certificate that the web engine trusts for one host, beyond the system's
// store. Test and demo builds use it for a stand-in site on loopback.
struct TrustedCertificate {
    std::string host;  // host name without port
    std::string pem;
};

struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowDefinition> windows;
    std::optional<std::string> security_policy;
    bool page_global_api = false;
    std::string frontend_folder;
    std::vector<std::string> icons;
    // Plug-in name to its settings, as "key" -> "value" texts.
    std::map<std::string, std::map<std::string, std::string>> plugin_settings;
    std::optional<TrustedCertificate> trusted_certificate;
};

}  // namespace vemmel
