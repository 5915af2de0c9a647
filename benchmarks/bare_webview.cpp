// A bare WebKitGTK window: a GtkWindow holding one WebKitWebView on one
// address, with nothing of the shell around it. The benchmarks run it beside
// the client to tell the engine's own cost from the client's.
//
//   bare_webview [OPTION...] URL        (bare_webview --help lists the options)
//
// The theme options take apart what a dark theme is made of: the engine
// draws the page in its dark appearance when the toolkit's settings prefer a
// dark theme or name one ending in "-dark", and the toolkit draws its
// widgets from the theme's style sheet. The engine options turn the
// engine's own settings that decide how a frame is drawn. The echo option
// gives the page the engine's own script-message round trips to measure
// (benchmarks/page_commands_roundtrip.py).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

struct Options {
    gboolean dark = FALSE;
    char* theme_name = nullptr;
    gboolean dark_widgets = FALSE;
    char* acceleration = nullptr;  // "always" or "never"
    gboolean canvas_on_cpu = FALSE;
    gboolean processor_rendering = FALSE;
    gboolean echo = FALSE;
    int width = 600;
    int height = 430;
    char* trusted_certificate = nullptr;  // PEM file trusted for the address's host
    char** addresses = nullptr;

    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() {
        g_free(theme_name);
        g_free(acceleration);
        g_free(trusted_certificate);
        g_strfreev(addresses);
    }
};

std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy(std::string_view name) {
    if (name == "always") {
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    }
    if (name == "never") {
        return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    }
    return std::nullopt;
}

bool parse_options(int& argc, char**& argv, Options& options) {
    const GOptionEntry entries[] = {
        {"dark", 0, 0, G_OPTION_ARG_NONE, &options.dark,
         "Set gtk-application-prefer-dark-theme, as a dark-themed application does", nullptr},
        {"theme-name", 0, 0, G_OPTION_ARG_STRING, &options.theme_name,
         "Set gtk-theme-name (a missing theme draws the widgets in the default one)", "NAME"},
        {"dark-widgets", 0, 0, G_OPTION_ARG_NONE, &options.dark_widgets,
         "Draw the widgets with Adwaita's dark style sheet, without telling the engine", nullptr},
        {"hardware-acceleration", 0, 0, G_OPTION_ARG_STRING, &options.acceleration,
         "The engine's hardware acceleration policy: always or never", "POLICY"},
        {"canvas-on-cpu", 0, 0, G_OPTION_ARG_NONE, &options.canvas_on_cpu,
         "Turn the engine's 2D canvas acceleration off", nullptr},
        {"processor-rendering", 0, 0, G_OPTION_ARG_NONE, &options.processor_rendering,
         "Let the engine draw pages on the processor (WEBKIT_SKIA_ENABLE_CPU_RENDERING=1)",
         nullptr},
        {"echo", 0, 0, G_OPTION_ARG_NONE, &options.echo,
         "Answer script messages with their own text: benchRaw from the page, and benchRelay "
         "through a relay in a script world of its own (see echo_relay_script)",
         nullptr},
        {"width", 0, 0, G_OPTION_ARG_INT, &options.width, "Width of the window's inside", "W"},
        {"height", 0, 0, G_OPTION_ARG_INT, &options.height, "Height of the window's inside", "H"},
        {"trust-certificate", 0, 0, G_OPTION_ARG_FILENAME, &options.trusted_certificate,
         "Accept this PEM certificate for the address's host", "PEM"},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &options.addresses, nullptr, "URL"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    g_autoptr(GOptionContext) context = g_option_context_new(nullptr);
    g_option_context_add_main_entries(context, entries, nullptr);
    g_option_context_add_group(context, gtk_get_option_group(TRUE));
    g_autoptr(GError) error = nullptr;
    if (!g_option_context_parse(context, &argc, &argv, &error)) {
        std::fprintf(stderr, "bare_webview: %s\n", error->message);
        return false;
    }
    if (options.addresses == nullptr || options.addresses[0] == nullptr ||
        options.addresses[1] != nullptr) {
        std::fprintf(stderr, "bare_webview: give one URL\n");
        return false;
    }
    if (options.acceleration != nullptr && !acceleration_policy(options.acceleration)) {
        std::fprintf(stderr, "bare_webview: --hardware-acceleration is always or never\n");
        return false;
    }
    return true;
}

void apply_theme(const Options& options) {
    GtkSettings* settings = gtk_settings_get_default();
    if (options.dark) {
        g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    }
    if (options.theme_name != nullptr) {
        g_object_set(settings, "gtk-theme-name", options.theme_name, nullptr);
    }
    if (options.dark_widgets) {
        // GTK owns the named provider.
        gtk_style_context_add_provider_for_screen(
            gdk_screen_get_default(),
            GTK_STYLE_PROVIDER(gtk_css_provider_get_named("Adwaita", "dark")),
            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
}

void apply_engine_settings(const Options& options, WebKitWebView* web_view) {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    if (options.acceleration != nullptr) {
        webkit_settings_set_hardware_acceleration_policy(
            settings, *acceleration_policy(options.acceleration));
    }
    if (options.canvas_on_cpu) {
#if WEBKIT_CHECK_VERSION(2, 46, 0)
        webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
#else
        g_printerr("bare_webview: --canvas-on-cpu needs WebKitGTK 2.46 or newer\n");
        std::exit(2);
#endif
    }
}

// Trusts the --trust-certificate file for the host of the first address.
bool trust_certificate(WebKitWebContext* context, const Options& options) {
    const char* pem_file = options.trusted_certificate;
    const char* address = options.addresses[0];
    g_autoptr(GError) error = nullptr;
    g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_file(pem_file, &error);
    if (certificate == nullptr) {
        std::fprintf(stderr, "bare_webview: %s: %s\n", pem_file, error->message);
        return false;
    }
    g_autoptr(GUri) uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr || g_uri_get_host(uri) == nullptr) {
        std::fprintf(stderr, "bare_webview: %s: no host\n", address);
        return false;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
    return true;
}

// A relay built like the shell's page channel: the page dispatches
// "bench:request" with "<id>:<text>" on its document; the relay, in its own
// script world, posts {request, href, origin, document} and dispatches the
// answer as "bench:reply" with "<id>:<answer>".
constexpr const char* echo_relay_world = "bench-relay";
constexpr const char* echo_relay_script = R"js((function () {
  'use strict';
  var channel = window.webkit.messageHandlers.benchRelay;
  var cells = new Uint32Array(4);
  crypto.getRandomValues(cells);
  var token = Array.prototype.map.call(cells, function (cell) {
    return ('0000000' + cell.toString(16)).slice(-8);
  }).join('');
  document.addEventListener('bench:request', function (event) {
    var text = event.detail;
    if (typeof text !== 'string') {
      return;
    }
    var colon = text.indexOf(':');
    var id = text.slice(0, colon);
    if (colon <= 0 || !/^[0-9]+$/.test(id)) {
      return;
    }
    function answer(reply) {
      document.dispatchEvent(new CustomEvent('bench:reply', {detail: id + ':' + reply}));
    }
    channel.postMessage({request: text.slice(colon + 1), href: String(location.href),
                         origin: String(self.origin), document: token})
        .then(answer, function (error) { answer(String(error)); });
  }, true);
})();)js";

// Answers a message with its text, or with the "request" text of a relayed one.
gboolean echo_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer) {
    g_autoptr(JSCValue) text = jsc_value_is_object(value)
                                   ? jsc_value_object_get_property(value, "request")
                                   : JSC_VALUE(g_object_ref(value));
    webkit_script_message_reply_return_value(reply, text);
    return TRUE;
}

void install_echo_handlers(WebKitWebView* web_view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        echo_relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, echo_relay_world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
    g_signal_connect(content, "script-message-with-reply-received::benchRaw",
                     G_CALLBACK(echo_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "benchRaw",
                                                                           nullptr);
    g_signal_connect(content, "script-message-with-reply-received::benchRelay",
                     G_CALLBACK(echo_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "benchRelay",
                                                                           echo_relay_world);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        return 2;
    }
    const char* address = options.addresses[0];
    apply_theme(options);
    if (options.processor_rendering) {
        // Read by the engine's processes, which inherit it.
        g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", TRUE);
    }

    WebKitWebContext* context = webkit_web_context_get_default();
    if (options.trusted_certificate != nullptr && !trust_certificate(context, options)) {
        return 2;
    }
    auto* web_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    apply_engine_settings(options, web_view);
    if (options.echo) {
        install_echo_handlers(web_view);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare_webview");
    gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(web_view, address);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
