// Window and web-view operations of the GTK backend.
#include <cmath>
#include <cstdio>

#include "boundary.h"
#include "compat.h"
#include "frame_extents.h"
#include "gtk_backend.h"
#include "local_scheme.h"
#include "new_windows.h"
#include "page_channel.h"
#include "profile_folders.h"
#include "user_time.h"
#include "vemmel/local_origin.h"

namespace vemmel::gtk {
namespace {

// Whether the window manager may change the window's size.
bool resizable_for_wm(const NativeWindow& native) {
    // True when the window may be resized by its own setting, or when maximize_impl has lifted the
    // fixed size of a non-resizable window so that it could be maximised. Each caller that sets
    // GTK's resizable flag, the size request or the window functions goes through this, so they
    // all agree.
    return native.resizable || native.fixed_size_lifted;
}

// The window manager learns which actions it may offer from these functions;
// GTK itself has no "maximisable" flag.
void apply_window_functions(NativeWindow& native) {
    // There is no GdkWindow to carry the functions before the window is realized. on_realize calls
    // this again once one exists, so returning here loses nothing.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(native.window));
    if (gdk_window == nullptr) {
        return;
    }
    // Moving is always offered, and each other action is added only when its flag allows it. For
    // example, a window that is resizable and closable but neither maximizable nor minimizable
    // gets MOVE|RESIZE|CLOSE, so the window manager offers no maximise or minimise action.
    int functions = GDK_FUNC_MOVE;
    if (resizable_for_wm(native)) {
        functions |= GDK_FUNC_RESIZE;
    }
    if (native.maximizable) {
        functions |= GDK_FUNC_MAXIMIZE;
    }
    if (native.minimizable) {
        functions |= GDK_FUNC_MINIMIZE;
    }
    if (native.closable) {
        functions |= GDK_FUNC_CLOSE;
    }
    // ORing the enum values yields an int, so the cast turns it back into the flag type.
    gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
}

// create_window_impl realizes the window before it is shown, so this handler runs first. The
// window manager therefore has the functions before it first maps the window.
void on_realize(GtkWidget*, gpointer data) {
    detail::at_boundary(detail::stop_program, "window realize",
                        [&] { apply_window_functions(*static_cast<NativeWindow*>(data)); });
}

// The handler returns TRUE, which stops GTK's default handler from destroying the window. Closing
// then goes only through window_close_requested.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto& native = *static_cast<NativeWindow*>(data);
    detail::at_boundary(detail::stop_program, "close request",
                        [&] { native.backend->window_close_requested(native); });
    // The shell destroys the window itself when no handler vetoed the close.
    return TRUE;
}

// This handler fires for the gtk_widget_destroy in destroy_window_impl and for any other
// destruction. The backend therefore hears of each window's end in one place.
void on_destroy(GtkWidget*, gpointer data) {
    auto& native = *static_cast<NativeWindow*>(data);
    detail::at_boundary(detail::stop_program, "window destroyed",
                        [&] { native.backend->window_destroyed(native); });
}

// Returning FALSE lets the event go on to GTK's other handlers after the backend has seen the new
// state.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto& native = *static_cast<NativeWindow*>(data);
    detail::at_boundary(detail::stop_program, "window state", [&] {
        native.backend->window_state_changed(native, event->new_window_state);
    });
    return FALSE;
}

// This is forwarded for every load stage the view reports, not only for the finished one.
void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
    auto& native = *static_cast<NativeWindow*>(data);
    detail::at_boundary(detail::stop_program, "page load",
                        [&] { native.backend->page_load_changed(native, load_event); });
}

// GTK's scale factor is an integer. It is returned as a double because callers multiply logical
// pixels by it to get device pixels: at factor 2, a logical 800 becomes 1600.
double scale_of(const NativeWindow& native) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(native.window));
}

// The first branch, -1/-1, clears the request so the user can shrink the window below its defined
// size. The second branch pins the web view at logical_size, which keeps a fixed window's content
// at exactly that size. Every change that affects resizable_for_wm calls this again.
void fix_size(NativeWindow& native) {
    if (resizable_for_wm(native)) {
        gtk_widget_set_size_request(GTK_WIDGET(native.web_view), -1, -1);
    } else {
        // A non-resizable window takes the size its content asks for.
        gtk_widget_set_size_request(GTK_WIDGET(native.web_view), native.logical_size.width,
                                    native.logical_size.height);
    }
}

// A page of the embedded front end is opened on the local origin.
std::string first_address(const WindowUrl& url) {
    // Addresses of any other kind are loaded exactly as given.
    if (url.kind != WindowUrl::Kind::App) {
        return url.url.to_string();
    }
    std::string_view path = url.app_path;
    // All leading slashes are dropped so the result has exactly one slash after the origin. An
    // app_path of "//index.html" gives local_origin + "/index.html", and an empty path gives
    // local_origin + "/".
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return std::string(local_origin) + "/" + std::string(path);
}

// The engine keeps its profile in the setup's folders when they are this
// user's own to write; otherwise it keeps nothing, and says so once.
Owned<WebKitWebsiteDataManager> website_data_manager(const WebViewSetup& setup) {
    // An empty data_directory becomes an error carrying no_profile_reason. Otherwise
    // prepare_profile_folders decides whether the folders can be used.
    const auto kept =
        setup.data_directory.empty()
            ? Status(make_error(setup.no_profile_reason))
            : detail::prepare_profile_folders(setup.data_directory, setup.cache_directory);
    if (!kept.ok()) {
        const auto line = detail::unkept_profile_line(kept.error());
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        // An ephemeral manager keeps the profile only in memory, so nothing outlives the process.
        return adopt(webkit_website_data_manager_new_ephemeral());
    }
    // The two folders become the base paths for the engine's stored data and its cache.
    return adopt(webkit_website_data_manager_new(
        "base-data-directory", setup.data_directory.c_str(), "base-cache-directory",
        setup.cache_directory.c_str(), nullptr));
}

// The window with its frame, in logical pixels, once it is realized.
Result<GdkRectangle> frame_of(GdkWindow* gdk_window) {
    if (gdk_window == nullptr) {
        return make_error("window is not realized");
    }
    GdkRectangle frame;
    // The rectangle includes the window manager's decorations, with its origin at the frame's
    // corner rather than the content's.
    gdk_window_get_frame_extents(gdk_window, &frame);
    return frame;
}

}  // namespace

// A single context is made on the first call and shared by every later window. Later setups
// therefore change nothing about the profile folders, the local scheme or the trusted certificate.
WebKitWebContext* GtkBackend::web_context(const WebViewSetup& setup) {
    if (web_context_) {
        return web_context_.get();
    }
    auto manager = website_data_manager(setup);
    web_context_ = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    // The local scheme is registered right after the context is made, before any view of it can
    // load a page.
    register_local_scheme(web_context_.get(), *this);
    if (setup.trusted_certificate) {
        Owned<GError> error;
        auto certificate = adopt(g_tls_certificate_new_from_pem(
            setup.trusted_certificate->pem.c_str(), -1, receive(error)));
        if (certificate) {
            // The certificate is accepted only for the one host named in the setup.
            webkit_web_context_allow_tls_certificate_for_host(
                web_context_.get(), certificate.get(), setup.trusted_certificate->host.c_str());
        } else {
            // A bad certificate is only warned about. The context is still returned, and that
            // host's pages meet the engine's usual certificate checks.
            g_warning("trusted certificate is unusable: %s", error->message);
        }
    }
    return web_context_.get();
}

Result<WindowId> GtkBackend::create_window_impl(const WindowDefinition& definition,
                                                const WebViewSetup& setup) {
    // This sets a process-wide GTK setting. A light definition does not touch it, so a light
    // window created after a dark one keeps the dark preference; theme_impl reads the same
    // setting.
    if (definition.theme == Theme::Dark) {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE,
                     nullptr);
    }

    auto native = std::make_unique<NativeWindow>();
    native->backend = this;
    // Each window takes the next value of a counter, so ids are never reused within the backend.
    native->id = next_id_++;
    native->label = definition.label;
    native->maximizable = definition.maximizable;
    native->resizable = definition.resizable;
    native->minimizable = definition.minimizable;
    native->closable = definition.closable;
    // Sizes are rounded to the nearest pixel: a width of 799.5 becomes 800 and 799.4 becomes 799.
    native->logical_size = Size{static_cast<std::int32_t>(std::lround(definition.width)),
                                static_cast<std::int32_t>(std::lround(definition.height))};

    // Each window gets its own content manager, so the setup's scripts are attached only to this
    // view.
    const auto content = adopt(webkit_user_content_manager_new());
    for (const auto& script : setup.user_scripts) {
        // Each script is injected into every frame at document start, before the page's own
        // scripts run.
        const auto user_script = adopt(
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), user_script.get());
    }
    // The context and content manager are construct-time properties, so the view is built with
    // g_object_new instead of a plain constructor.
    native->web_view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(setup),
                                     "user-content-manager", content.get(), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(native->web_view);
    if (definition.user_agent) {
        webkit_settings_set_user_agent(settings, definition.user_agent->c_str());
    }
    if (gl_is_software_) {
        // This runs only when GL is rendered in software.
        draw_2d_canvas_on_processor(settings);
    }

    native->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(native->window, definition.title.c_str());
    gtk_window_set_default_size(native->window, native->logical_size.width,
                                native->logical_size.height);
    gtk_window_set_resizable(native->window, definition.resizable);
    gtk_window_set_decorated(native->window, definition.decorations);
    gtk_window_set_deletable(native->window, definition.closable);
    gtk_window_set_keep_above(native->window, definition.always_on_top);
    gtk_window_set_keep_below(native->window, definition.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(native->window, definition.skip_taskbar);
    // The rowstride is the width times 4 because each pixel is 8-bit RGBA: a 32-pixel-wide icon
    // has rows of 128 bytes.
    if (setup.icon) {
        // The pixels are the binary's constant data; the pixbuf only refers to them.
        auto icon = adopt(gdk_pixbuf_new_from_data(setup.icon->rgba.data(), GDK_COLORSPACE_RGB,
                                                   TRUE, 8, setup.icon->width, setup.icon->height,
                                                   setup.icon->width * 4, nullptr, nullptr));
        gtk_window_set_icon(native->window, icon.get());
    }
    if (definition.center) {
        gtk_window_set_position(native->window, GTK_WIN_POS_CENTER);
    }
    // The web view is the window's only child, so its size request drives the window's size.
    gtk_container_add(GTK_CONTAINER(native->window), GTK_WIDGET(native->web_view));
    // This must come after the web view is added, because it pins that child at the logical size
    // when the window is not resizable.
    fix_size(*native);

    // The handlers receive the raw pointer. It stays valid after the unique_ptr moves into
    // windows_, because moving a unique_ptr does not move the object.
    g_signal_connect(native->window, "realize", G_CALLBACK(on_realize), native.get());
    g_signal_connect(native->window, "delete-event", G_CALLBACK(on_delete_event), native.get());
    g_signal_connect(native->window, "destroy", G_CALLBACK(on_destroy), native.get());
    g_signal_connect(native->window, "window-state-event", G_CALLBACK(on_window_state),
                     native.get());
    g_signal_connect(native->web_view, "load-changed", G_CALLBACK(on_load_changed), native.get());
    refuse_new_windows(*native);

    gtk_widget_show(GTK_WIDGET(native->web_view));
    // Realizing before the maximise, fullscreen and show calls lets on_realize set the window
    // functions first. It also gives an invisible window a GdkWindow, so frame_of and the position
    // queries work before it is shown.
    gtk_widget_realize(GTK_WIDGET(native->window));
    if (definition.maximized) {
        gtk_window_maximize(native->window);
    }
    if (definition.fullscreen) {
        gtk_window_fullscreen(native->window);
        // The flag is set right away because the window manager only confirms fullscreen later.
        native->fullscreen = true;
    }
    if (definition.visible) {
        gtk_widget_show(GTK_WIDGET(native->window));
    }

    // The page channel is installed before the first load begins.
    install_page_channel(*native);
    webkit_web_view_load_uri(native->web_view, first_address(definition.url).c_str());

    const WindowId id = native->id;
    // The map takes ownership of the NativeWindow; the id saved above is what the caller receives.
    windows_.emplace(id, std::move(native));
    return id;
}

Status GtkBackend::destroy_window_impl(WindowId window) {
    NativeWindow& native = known(window);
    // The backend's bookkeeping for the window happens in on_destroy, which this call triggers.
    gtk_widget_destroy(GTK_WIDGET(native.window));
    return success();
}

Status GtkBackend::show_impl(WindowId window) {
    NativeWindow& native = known(window);
    gtk_widget_show(GTK_WIDGET(native.window));
    return success();
}

Status GtkBackend::hide_impl(WindowId window) {
    NativeWindow& native = known(window);
    gtk_widget_hide(GTK_WIDGET(native.window));
    return success();
}

Status GtkBackend::minimize_impl(WindowId window) {
    NativeWindow& native = known(window);
    // Iconifying is only a request. is_minimized_impl reads the GdkWindow state, so it may still
    // report false right after this returns.
    gtk_window_iconify(native.window);
    return success();
}

Status GtkBackend::set_focus_impl(WindowId window) {
    NativeWindow& native = known(window);
    // A real timestamp: window managers that prevent focus stealing refuse
    // a request without one.
    gtk_window_present_with_time(native.window, last_user_time(GTK_WIDGET(native.window)));
    return success();
}

Result<bool> GtkBackend::is_visible_impl(WindowId window) {
    // Comparing with FALSE turns any nonzero gboolean into true.
    return gtk_widget_get_visible(GTK_WIDGET(known(window).window)) != FALSE;
}

Result<bool> GtkBackend::is_maximizable_impl(WindowId window) {
    // This returns the stored flag, not anything read back from the window manager.
    return known(window).maximizable;
}

Status GtkBackend::set_maximizable_impl(WindowId window, bool maximizable) {
    NativeWindow& native = known(window);
    native.maximizable = maximizable;
    // On a window that is not yet realized this does nothing, and on_realize applies the new flag
    // later.
    apply_window_functions(native);
    return success();
}

Result<bool> GtkBackend::is_resizable_impl(WindowId window) {
    return known(window).resizable;
}

Status GtkBackend::set_resizable_impl(WindowId window, bool resizable) {
    NativeWindow& native = known(window);
    native.resizable = resizable;
    if (resizable) {
        // Making the window resizable ends any lift, so a later set_resizable_impl(false) pins the
        // size again.
        native.fixed_size_lifted = false;
    }
    // GTK is given resizable_for_wm, not the raw argument. Setting false on a window whose fixed
    // size is lifted therefore keeps it resizable to the window manager.
    gtk_window_set_resizable(native.window, resizable_for_wm(native));
    fix_size(native);
    apply_window_functions(native);
    return success();
}

Status GtkBackend::maximize_impl(WindowId window) {
    NativeWindow& state = known(window);
    // A fixed-size window would refuse to maximise. For an 800x600 non-resizable window, the lift
    // makes resizable_for_wm true, fix_size clears the 800x600 request and RESIZE joins the
    // functions. is_resizable_impl still reports false.
    if (!resizable_for_wm(state)) {
        state.fixed_size_lifted = true;
        gtk_window_set_resizable(state.window, TRUE);
        fix_size(state);
        // GTK sends its new hints later; the window manager must have them
        // before it sees the request to maximise.
        if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(state.window))) {
            GdkGeometry no_limits{};
            // An empty geometry with a zero mask drops any minimum and maximum size the window
            // system holds at once.
            gdk_window_set_geometry_hints(gdk_window, &no_limits, static_cast<GdkWindowHints>(0));
        }
        apply_window_functions(state);
    }
    gtk_window_maximize(state.window);
    return success();
}

Result<bool> GtkBackend::is_maximized_impl(WindowId window) {
    return gtk_window_is_maximized(known(window).window) != FALSE;
}

Result<bool> GtkBackend::is_fullscreen_impl(WindowId window) {
    // This reports the last request made, not the state the window manager has confirmed.
    return known(window).fullscreen;
}

Status GtkBackend::set_fullscreen_impl(WindowId window, bool fullscreen) {
    NativeWindow& native = known(window);
    // The window manager answers later; remember the request so that a query
    // right after it sees the new state.
    native.fullscreen = fullscreen;
    if (fullscreen) {
        gtk_window_fullscreen(native.window);
    } else {
        gtk_window_unfullscreen(native.window);
    }
    return success();
}

Result<std::string> GtkBackend::title_impl(WindowId window) {
    NativeWindow& native = known(window);
    const char* text = gtk_window_get_title(native.window);
    // A window with no title yields an empty string.
    return std::string(text != nullptr ? text : "");
}

Status GtkBackend::set_title_impl(WindowId window, std::string_view title) {
    NativeWindow& native = known(window);
    // The view is copied into a std::string because a string_view need not end in a NUL.
    gtk_window_set_title(native.window, std::string(title).c_str());
    return success();
}

Result<Size> GtkBackend::inner_size_impl(WindowId window) {
    NativeWindow& native = known(window);
    int width = 0;
    int height = 0;
    // This is the logical size of the content area, scaled to device pixels and truncated. At
    // scale 2, a content area of 801x601 gives 1602x1202.
    gtk_window_get_size(native.window, &width, &height);
    const double scale = scale_of(native);
    return Size{static_cast<std::int32_t>(width * scale),
                static_cast<std::int32_t>(height * scale)};
}

Result<Size> GtkBackend::outer_size_impl(WindowId window) {
    NativeWindow& native = known(window);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(native.window));
    // frame_of rejects an unrealized window here, before gdk_window is used below.
    VEMMEL_TRY_ASSIGN(const GdkRectangle frame, frame_of(gdk_window));
    const double scale = scale_of(native);
    // A window not mapped yet has no frame; the window manager tells which
    // one it will get.
    if (!gtk_widget_get_mapped(GTK_WIDGET(native.window)) &&
        gtk_window_get_decorated(native.window)) {
        if (const auto extents = expected_frame_extents(native.window)) {
            return Size{static_cast<std::int32_t>(gdk_window_get_width(gdk_window) * scale) +
                            extents->left + extents->right,
                        static_cast<std::int32_t>(gdk_window_get_height(gdk_window) * scale) +
                            extents->top + extents->bottom};
        }
    }
    return Size{static_cast<std::int32_t>(frame.width * scale),
                static_cast<std::int32_t>(frame.height * scale)};
}

Result<Position> GtkBackend::outer_position_impl(WindowId window) {
    NativeWindow& native = known(window);
    VEMMEL_TRY_ASSIGN(const GdkRectangle frame,
                      frame_of(gtk_widget_get_window(GTK_WIDGET(native.window))));
    const double scale = scale_of(native);
    // The frame's origin includes the decorations, so this is the frame's top-left corner, not the
    // content's.
    return Position{static_cast<std::int32_t>(frame.x * scale),
                    static_cast<std::int32_t>(frame.y * scale)};
}

Status GtkBackend::set_outer_position_impl(WindowId window, Position position) {
    NativeWindow& native = known(window);
    const double scale = scale_of(native);
    // With the default north-west gravity GTK places the frame's corner.
    gtk_window_move(native.window, static_cast<int>(position.x / scale),
                    static_cast<int>(position.y / scale));
    return success();
}

Result<Monitor> GtkBackend::current_monitor_impl(WindowId window) {
    NativeWindow& native = known(window);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(native.window));
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(native.window));
    // An unrealized window uses the primary monitor, then monitor 0 if there is no primary. It is
    // an error only when neither exists.
    GdkMonitor* monitor = gdk_window != nullptr
                              ? gdk_display_get_monitor_at_window(display, gdk_window)
                              : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr) {
        return make_error("no monitor");
    }
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // Geometry and scale both come from the monitor itself, so logical coordinates times its
    // integer factor give device pixels.
    return Monitor{Position{area.x * scale, area.y * scale},
                   Size{area.width * scale, area.height * scale}, static_cast<double>(scale)};
}

Status GtkBackend::eval_script_impl(WindowId window, std::string_view script) {
    NativeWindow& native = known(window);
    // No callback is passed, so the result and any script error are dropped. The explicit length
    // means the view needs no NUL terminator.
    webkit_web_view_evaluate_javascript(native.web_view, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return success();
}

Status GtkBackend::eval_in_document_impl(WindowId window, std::string_view document,
                                         std::string_view script) {
    NativeWindow& native = known(window);
    // The check runs in the web process, in whatever document is shown
    // when the script arrives there.
    const auto guarded = in_document(document, script);
    // The guarded script runs in the channel_world_name script world rather than the page's main
    // world.
    webkit_web_view_evaluate_javascript(native.web_view, guarded.c_str(),
                                        static_cast<gssize>(guarded.size()), channel_world_name,
                                        nullptr, nullptr, nullptr, nullptr);
    return success();
}

Result<std::string> GtkBackend::url_impl(WindowId window) {
    NativeWindow& native = known(window);
    const char* uri = webkit_web_view_get_uri(native.web_view);
    // A view that has loaded nothing yet yields an empty string.
    return std::string(uri != nullptr ? uri : "");
}

}  // namespace vemmel::gtk

namespace vemmel::gtk {
namespace {

// The model name is used when it is non-empty. Otherwise the name counts from 1, so index 0
// becomes "Monitor 1". The geometry is scaled to device pixels as in current_monitor_impl.
NamedMonitor named_monitor(GdkMonitor* monitor, int index, bool primary) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    std::string name = model != nullptr && model[0] != '\0'
                           ? std::string(model)
                           : "Monitor " + std::to_string(index + 1);
    return NamedMonitor{
        std::move(name),
        Monitor{Position{area.x * scale, area.y * scale},
                Size{area.width * scale, area.height * scale}, static_cast<double>(scale)},
        primary};
}

}  // namespace

Result<std::vector<NamedMonitor>> GtkBackend::monitors_impl() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return make_error("no display");
    }
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    std::vector<NamedMonitor> list;
    // The index drives both the fallback name and the fallback choice of primary monitor, so both
    // follow the display's own order.
    const int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        // Without a primary monitor set, the desktop's first one counts as it.
        const bool is_primary = primary != nullptr ? monitor == primary : index == 0;
        list.push_back(named_monitor(monitor, index, is_primary));
    }
    return list;
}

Result<Position> GtkBackend::cursor_position_impl() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    // A missing display, seat or pointer all give this same error.
    if (pointer == nullptr) {
        return make_error("no pointer");
    }
    GdkScreen* screen = nullptr;
    int x = 0;
    int y = 0;
    // The position is in logical pixels. It is scaled by the monitor under it, or by 1 when there
    // is none: (500, 300) on a scale-2 monitor gives (1000, 600).
    gdk_device_get_position(pointer, &screen, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return Position{x * scale, y * scale};
}

Result<Position> GtkBackend::inner_position_impl(WindowId window) {
    NativeWindow& native = known(window);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(native.window));
    if (gdk_window == nullptr) {
        return make_error("window is not realized");
    }
    int x = 0;
    int y = 0;
    // This is the origin of the content area, without the frame, unlike outer_position_impl.
    gdk_window_get_origin(gdk_window, &x, &y);
    const double scale = scale_of(native);
    return Position{static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
}

Result<bool> GtkBackend::is_decorated_impl(WindowId window) {
    return gtk_window_get_decorated(known(window).window) != FALSE;
}

Result<bool> GtkBackend::is_closable_impl(WindowId window) {
    return known(window).closable;
}

Result<bool> GtkBackend::is_minimizable_impl(WindowId window) {
    return known(window).minimizable;
}

Result<bool> GtkBackend::is_minimized_impl(WindowId window) {
    NativeWindow& native = known(window);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(native.window));
    // An unrealized window is never reported as minimized.
    return gdk_window != nullptr &&
           (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkBackend::is_focused_impl(WindowId window) {
    // This is true when the toplevel is the active window, the one receiving keyboard input.
    return gtk_window_is_active(known(window).window) != FALSE;
}

Result<double> GtkBackend::scale_factor_impl(WindowId window) {
    return scale_of(known(window));
}

Result<Theme> GtkBackend::theme_impl(WindowId window) {
    NativeWindow& native = known(window);
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(native.window));
    gboolean prefer_dark = FALSE;
    g_autofree char* theme_name = nullptr;
    // Both settings are read in one call. g_autofree frees the returned name when the function
    // returns.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    const std::string_view name = theme_name != nullptr ? theme_name : "";
    // The window counts as dark if dark is preferred or the theme name carries a dark suffix:
    // "Adwaita-dark" and "Adwaita:dark" give Dark, while "Adwaita" alone gives Light.
    const bool dark = prefer_dark != FALSE || name.ends_with("-dark") || name.ends_with(":dark");
    return dark ? Theme::Dark : Theme::Light;
}

Status GtkBackend::unmaximize_impl(WindowId window) {
    NativeWindow& native = known(window);
    gtk_window_unmaximize(native.window);
    return success();
}

Result<Position> GtkBackend::webview_position_impl(WindowId window) {
    NativeWindow& native = known(window);
    int x = 0;
    int y = 0;
    // Translating the view's (0,0) into window coordinates gives the view's offset inside the
    // window.
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(native.web_view), GTK_WIDGET(native.window), 0,
                                          0, &x, &y)) {
        return make_error("the web view is not shown");
    }
    const double scale = scale_of(native);
    return Position{static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale)};
}

Result<Size> GtkBackend::webview_size_impl(WindowId window) {
    NativeWindow& native = known(window);
    GtkWidget* view = GTK_WIDGET(native.web_view);
    const double scale = scale_of(native);
    // Allocations are in logical pixels, so they are scaled like the other sizes.
    return Size{static_cast<std::int32_t>(gtk_widget_get_allocated_width(view) * scale),
                static_cast<std::int32_t>(gtk_widget_get_allocated_height(view) * scale)};
}

Status GtkBackend::toggle_devtools_impl(WindowId window) {
    NativeWindow& native = known(window);
    WebKitSettings* settings = webkit_web_view_get_settings(native.web_view);
    // The tools are toggled only when developer extras are already enabled; this never turns them
    // on.
    if (!webkit_settings_get_enable_developer_extras(settings)) {
        return make_error("the developer tools are turned off");
    }
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(native.web_view);
    // The inspector has a web view only while it is open, so finding one means this call closes
    // it.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    return success();
}

}  // namespace vemmel::gtk
