// Desktop notifications of the GTK backend.
#include "notifications.h"

#include <string>
#include <utility>

#include "answer_once.h"
#include "boundary.h"
#include "gtk_backend.h"
#include "plugins/notification/desktop_notification.h"

namespace vemmel::gtk {
namespace {

constexpr const char* bus_name = "org.freedesktop.Notifications";
constexpr const char* object_path = "/org/freedesktop/Notifications";
constexpr const char* interface_name = "org.freedesktop.Notifications";
// A server that does not answer in time counts as none.
constexpr int call_timeout_ms = 10000;

// Runs a caller's callback inside detail::at_boundary with log_and_go_on, so what the callback
// throws is handled there instead of passing into GLib's C callbacks.
template <class Callback, class... Args>
void call_safely(const Callback& callback, Args&&... args) noexcept {
    detail::at_boundary(detail::log_and_go_on, "notification answer",
                        [&] { callback(std::forward<Args>(args)...); });
}

using Watcher = std::weak_ptr<DesktopNotifications>;

// GLib calls this when it drops the name watch, as after g_bus_unwatch_name in the destructor. It
// frees the heap weak pointer that was given as the watch's data.
void forget_watcher(gpointer data) {
    delete static_cast<Watcher*>(data);
}

}  // namespace

// The server's name appearing and vanishing both drop the cached markup answer, so the next show
// asks GetCapabilities again. Through the weak pointer, a watch that outlives the object changes
// nothing.
void DesktopNotifications::server_changed(gpointer data) {
    detail::at_boundary(detail::stop_program, "notification server", [&] {
        if (auto self = static_cast<Watcher*>(data)->lock()) {
            self->reads_body_markup_.reset();
        }
    });
}

void DesktopNotifications::on_server_appeared(GDBusConnection*, const gchar*, const gchar*,
                                              gpointer data) {
    server_changed(data);
}

void DesktopNotifications::on_server_vanished(GDBusConnection*, const gchar*, gpointer data) {
    server_changed(data);
}

// watch_ stays 0 until connection() first succeeds, so an object that never connected has no watch
// to end; the Owned member releases the bus.
DesktopNotifications::~DesktopNotifications() {
    if (watch_ != 0) {
        g_bus_unwatch_name(watch_);
    }
}

// Connects on first use and keeps the bus. A failed attempt leaves connection_ null, so the next
// call tries again, and the name is watched only once a connection exists.
Result<GDBusConnection*> DesktopNotifications::connection() {
    if (connection_) {
        return connection_.get();
    }
    Owned<GError> error;
    connection_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, receive(error)));
    if (!connection_) {
        return make_error(std::string("no session bus for notifications: ") + error->message);
    }
    // Another server may read markup differently: ask again once it changes.
    watch_ = g_bus_watch_name_on_connection(
        connection_.get(), bus_name, G_BUS_NAME_WATCHER_FLAGS_NONE, on_server_appeared,
        on_server_vanished, new std::weak_ptr<DesktopNotifications>(weak_from_this()),
        forget_watcher);
    return connection_.get();
}

// From the cache, next runs at once; with no bus it gets false at once. Otherwise it runs later,
// from the GetCapabilities reply.
void DesktopNotifications::with_capabilities(std::function<void(bool)> next) {
    if (reads_body_markup_) {
        next(*reads_body_markup_);
        return;
    }
    auto bus = connection();
    if (!bus.ok()) {
        next(false);
        return;
    }
    g_dbus_connection_call(
        *bus, bus_name, object_path, interface_name, "GetCapabilities", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // The Asked record was made for this one call; the unique_ptr frees it however
            // capabilities_answered ends, even when that throws.
            std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
            detail::at_boundary(detail::log_and_go_on, "notification server's capabilities",
                                [&] { capabilities_answered(source, result, *asked); });
        },
        new Asked{weak_from_this(), std::move(next)});
}

// Scans the reply's list for "body-markup": a reply of "actions" and "body-markup" gives true,
// while "actions" alone gives false. Only a reply writes the cache, so a failed or timed-out call
// leaves it empty and the next show asks again.
void DesktopNotifications::capabilities_answered(GObject* source, GAsyncResult* result,
                                                 Asked& asked) {
    Owned<GError> error;
    const auto reply =
        adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, receive(error)));
    bool markup = false;
    if (reply != nullptr) {
        // The "&s" strings point into reply's data and stay valid only while reply lives;
        // g_autofree frees the array alone.
        g_autofree const gchar** capabilities = nullptr;
        g_variant_get(reply.get(), "(^a&s)", &capabilities);
        for (auto** capability = capabilities; capability && *capability; ++capability) {
            markup = markup || std::string_view(*capability) == "body-markup";
        }
        if (auto self = asked.self.lock()) {
            self->reads_body_markup_ = markup;
        }
    }
    // Without an answer the notification is still tried: its own
    // call reports why it failed.
    call_safely(asked.next, markup);
}

// Fills Notify's eight arguments from the shared notification builder, with an empty icon and no
// hints.
void DesktopNotifications::notify(const NotificationRequest& request, bool reads_body_markup,
                                  std::function<void(Result<std::uint32_t>)> on_shown) {
    auto bus = connection();
    if (!bus.ok()) {
        call_safely(on_shown, Result<std::uint32_t>(bus.error()));
        return;
    }
    const auto notification = plugins::make_desktop_notification(
        request.app_name, request.title, request.body, "", reads_body_markup);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& action : notification.actions) {
        g_variant_builder_add(&actions, "s", action.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Handing the builders' addresses to g_variant_new ends them into the tuple. The floating
    // tuple is then taken over by g_dbus_connection_call.
    GVariant* arguments =
        g_variant_new("(susssasa{sv}i)", notification.app_name.c_str(), notification.replaces_id,
                      notification.app_icon.c_str(), notification.summary.c_str(),
                      notification.body.c_str(), &actions, &hints, notification.expire_timeout);
    using Pending = detail::AnswerOnce<Result<std::uint32_t>>;
    // Ownership of the Pending goes to the reply callback, which frees it after the answer, so
    // on_shown is called exactly once.
    g_dbus_connection_call(
        *bus, bus_name, object_path, interface_name, "Notify", arguments, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Unanswered when it goes, it answers an error.
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            detail::at_boundary(detail::log_and_go_on, "notification answer",
                                [&] { notify_answered(source, result, *pending); });
        },
        new Pending(std::move(on_shown), "the desktop gave no answer for the notification"));
}

void DesktopNotifications::notify_answered(GObject* source, GAsyncResult* result,
                                           detail::AnswerOnce<Result<std::uint32_t>>& pending) {
    Owned<GError> error;
    const auto reply =
        adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, receive(error)));
    if (reply == nullptr) {
        // Removes the D-Bus error name that GDBus puts before a remote error's text, so only the
        // server's own text follows the prefix.
        g_dbus_error_strip_remote_error(error.get());
        call_safely(pending.take(),
                    Result<std::uint32_t>(make_error(std::string("the desktop did not show the "
                                                                 "notification: ") +
                                                     error->message)));
        return;
    }
    guint32 id = 0;
    // The server's id for the notification, which close takes to remove it.
    g_variant_get(reply.get(), "(u)", &id);
    call_safely(pending.take(), Result<std::uint32_t>(id));
}

// Capabilities first, then Notify. Only a weak pointer is kept, so if the object is gone when
// capabilities arrive, on_shown gets an error. With a cached answer, all of this runs before show
// returns.
void DesktopNotifications::show(const NotificationRequest& request,
                                std::function<void(Result<std::uint32_t>)> on_shown) {
    std::weak_ptr<DesktopNotifications> weak = weak_from_this();
    with_capabilities([weak, request,
                       on_shown = std::move(on_shown)](bool reads_body_markup) mutable {
        if (auto self = weak.lock()) {
            self->notify(request, reads_body_markup, std::move(on_shown));
        } else {
            call_safely(on_shown, Result<std::uint32_t>(make_error("the desktop shell has ended")));
        }
    });
}

// No reply type and no callback: the close is sent and its outcome is not read. With no bus it is
// dropped without a word.
void DesktopNotifications::close(std::uint32_t id) {
    auto bus = connection();
    if (!bus.ok()) {
        return;
    }
    g_dbus_connection_call(*bus, bus_name, object_path, interface_name, "CloseNotification",
                           g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           call_timeout_ms, nullptr, nullptr, nullptr);
}

// Made on the first show and kept from then on, so the bus, the name watch and the markup answer
// carry over to later notifications.
void GtkBackend::show_notification_impl(const NotificationRequest& request,
                                        std::function<void(Result<std::uint32_t>)> on_shown) {
    if (!notifications_) {
        notifications_ = std::make_shared<DesktopNotifications>();
    }
    notifications_->show(request, std::move(on_shown));
}

// Before any show there is nothing to close, and no bus connection is made for it.
void GtkBackend::close_notification_impl(std::uint32_t id) {
    if (notifications_) {
        notifications_->close(id);
    }
}

}  // namespace vemmel::gtk
