// The tray icon as a StatusNotifierItem on the session bus, with its menu
// exported through libdbusmenu-glib.
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <exception>

#include "boundary.h"
#include "gtk_backend.h"
#include "tray.h"
#include "tray/status_notifier_data.h"

namespace vemmel::gtk {
namespace {

constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";
constexpr const char* item_id_key = "vemmel-item-id";
// Applies only to the one synchronous call, request_name. The asynchronous calls pass -1, the
// connection's default.
constexpr int bus_timeout_ms = 2000;

// Holds a single interface, and start registers node_->interfaces[0], so the item interface must
// stay first. Each property listed here must be answered by property().
constexpr const char* introspection_xml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// An empty array of (width, height, bytes) entries. It serves every pixmap property without an
// image, and the tooltip's icon.
GVariant* empty_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Blocks for up to bus_timeout_ms. It fails when the call errors, and also when the bus answers
// but this connection does not become the name's primary owner.
Status request_name(GDBusConnection* connection, const std::string& name) {
    Owned<GError> error;
    // DBUS_NAME_FLAG_DO_NOT_QUEUE
    const auto reply = adopt(g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, bus_timeout_ms, nullptr, receive(error)));
    if (reply == nullptr) {
        return make_error(error->message);
    }
    guint answer = 0;
    g_variant_get(reply.get(), "(u)", &answer);
    // 1: primary owner
    if (answer != 1) {
        return make_error("the bus name " + name + " is taken");
    }
    return success();
}

void release_name(GDBusConnection* connection, const std::string& name) {
    // No reply is awaited. The destructor's flush pushes the call out before the connection is
    // dropped.
    g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ReleaseName",
                           g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
}

// Constructed first, then start must be called. start claims the bus name and schedules
// registration; every later watcher appearance registers the item again. registered_ and
// host_shows_ track the answers, and on_change_ reports each change.
class StatusNotifierIcon : public NativeTrayIcon {
  public:
    StatusNotifierIcon(GtkBackend& backend, const TrayIconData& description,
                       Owned<GDBusConnection> connection, std::function<void()> on_change)
        : backend_(backend),
          description_(description),
          connection_(std::move(connection)),
          on_change_(std::move(on_change)) {
        if (description_.icon) {
            // The pixel data is converted once here. pixmaps() serves it on every IconPixmap read.
            pixmap_ = detail::argb32_network_order(description_.icon->view());
        }
        if (description_.menu) {
            popup_ = std::make_unique<PopupMenu>(backend, *description_.menu);
        }
    }

    ~StatusNotifierIcon() override {
        // Calls still out answer into nothing.
        g_cancellable_cancel(cancellable_.get());
        if (start_id_ != 0) {
            // A registration idle that has not run yet must not run on a freed object.
            g_source_remove(start_id_);
        }
        if (watch_id_ != 0) {
            g_bus_unwatch_name(watch_id_);
        }
        if (host_signals_id_ != 0) {
            g_dbus_connection_signal_unsubscribe(connection_.get(), host_signals_id_);
        }
        // The menu items are held by root_, which is released after this body runs. Their handlers
        // must go now.
        for (auto* item : items_) {
            g_signal_handlers_disconnect_by_data(item, this);
        }
        if (object_id_ != 0) {
            g_dbus_connection_unregister_object(connection_.get(), object_id_);
        }
        // Empty when start failed before claiming the name, or cleared after the claim failed.
        if (!bus_name_.empty()) {
            release_name(connection_.get(), bus_name_);
        }
        // Replies still queued (the answer to the "quit" click among them)
        // leave before the process does.
        g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
    }

    // The order is parse, register the object, export the menu, claim the name, then schedule
    // registration. An early return leaves later ids at 0 and bus_name_ empty, so the destructor
    // undoes only what was set up.
    Status start() {
        Owned<GError> error;
        node_ = adopt(g_dbus_node_info_new_for_xml(introspection_xml, receive(error)));
        if (!node_) {
            return make_error(error->message);
        }
        static const GDBusInterfaceVTable vtable{
            &StatusNotifierIcon::on_method_call, &StatusNotifierIcon::on_get_property, nullptr, {}};
        object_id_ =
            g_dbus_connection_register_object(connection_.get(), item_path, node_->interfaces[0],
                                              &vtable, this, nullptr, receive(error));
        if (object_id_ == 0) {
            return make_error(error->message);
        }
        if (description_.menu) {
            export_menu(*description_.menu);
        }
        // Counts across all icons in the process. Two icons started by one process, say with pid
        // 4242, pass serials 1 and 2 to detail::status_notifier_bus_name.
        static int serial = 0;
        bus_name_ = detail::status_notifier_bus_name(static_cast<long long>(getpid()), ++serial);
        if (auto status = request_name(connection_.get(), bus_name_); !status.ok()) {
            // Cleared so that the destructor does not release a name this connection never owned.
            bus_name_.clear();
            return status;
        }
        // The menu server exports its object once it has the bus, from an idle
        // of the default priority; a host reads the menu as soon as the item
        // registers, so registering waits for a later, lower-priority turn.
        // From then on the item registers with every watcher that appears: one
        // there at start, one that starts later, one that restarts.
        start_id_ = g_idle_add_full(G_PRIORITY_LOW, &StatusNotifierIcon::on_ready_to_register, this,
                                    nullptr);
        return success();
    }

    // 0 stands for "no menu".
    MenuId menu_id() const override { return description_.menu ? description_.menu->id : 0; }

    // Registered with a watcher that has a host: a panel shows the item.
    bool is_shown() const override { return registered_ && host_shows_; }

    // The exported dbusmenu item and the popup menu are both updated, so either way of opening the
    // menu shows the same mark. Items are matched by the shell id stored under item_id_key.
    void set_checked(std::string_view item, bool checked) override {
        for (auto* entry : items_) {
            const auto* id =
                static_cast<const char*>(g_object_get_data(G_OBJECT(entry), item_id_key));
            if (id != nullptr && item == id) {
                dbusmenu_menuitem_property_set_int(entry, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                                   checked
                                                       ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                       : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
            }
        }
        if (popup_) {
            popup_->set_checked(item, checked);
        }
    }

  private:
    // Builds the exported menu from the flat entries of detail::dbusmenu_layout. Each item gets
    // its dbusmenu id, and the shell's item id is attached as object data for set_checked and
    // on_item_activated. items_ keeps raw pointers whose references the root holds.
    void export_menu(const MenuData& menu) {
        server_ = adopt(dbusmenu_server_new(menu_path));
        root_ = adopt(dbusmenu_menuitem_new());
        for (const auto& entry : detail::dbusmenu_layout(menu)) {
            // owned drops its own reference when this loop pass ends, by which point the root has
            // taken one.
            const auto owned = adopt(dbusmenu_menuitem_new_with_id(entry.id));
            DbusmenuMenuitem* item = owned.get();
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
            dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED,
                                                entry.enabled);
            dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
            if (entry.checkmark) {
                dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                               DBUSMENU_MENUITEM_TOGGLE_CHECK);
                dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                                   entry.toggle_state);
            }
            // The string is freed with g_free when the item is finalized.
            g_object_set_data_full(G_OBJECT(item), item_id_key, g_strdup(entry.item_id.c_str()),
                                   g_free);
            g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(&StatusNotifierIcon::on_item_activated), this);
            dbusmenu_menuitem_child_append(root_.get(), item);
            items_.push_back(item);  // the root holds it
        }
        // The root is set only after all children are appended.
        dbusmenu_server_set_root(server_.get(), root_.get());
    }

    void register_with_watcher() {
        // Both flags stay false until the answers arrive, so is_shown reports false while
        // registration is pending with a newly appeared watcher.
        registered_ = false;
        host_shows_ = false;
        g_dbus_connection_call(
            connection_.get(), watcher_name, watcher_path, watcher_name,
            "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
            &StatusNotifierIcon::on_answer<&StatusNotifierIcon::registration_answered>, this);
    }

    void ask_for_host() {
        // Reads the watcher's IsStatusNotifierHostRegistered property through the standard
        // Properties interface. The answer goes to host_answered.
        g_dbus_connection_call(
            connection_.get(), watcher_name, watcher_path, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
            &StatusNotifierIcon::on_answer<&StatusNotifierIcon::host_answered>, this);
    }

    void registration_answered(GVariant* reply, const GError* error) {
        if (reply == nullptr) {
            // On refusal registered_ stays false. on_change_ still runs, so the owner can react to
            // is_shown being false.
            g_warning("the StatusNotifier watcher refused the tray icon: %s", error->message);
            on_change_();
            return;
        }
        registered_ = true;
        // Only after a successful registration is the host asked for.
        ask_for_host();
    }

    // No answer counts as no host.
    void host_answered(GVariant* reply, const GError*) {
        bool host = false;
        if (reply != nullptr) {
            Owned<GVariant> value;
            g_variant_get(reply, "(v)", static_cast<GVariant**>(receive(value)));
            // A reply whose variant is not a boolean counts as no host too.
            host = g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
                   g_variant_get_boolean(value.get()) != FALSE;
        }
        host_shows_ = host;
        on_change_();
    }

    void watcher_vanished() {
        // The next watcher to appear starts registration again from on_watcher_appeared.
        registered_ = false;
        host_shows_ = false;
        on_change_();
    }

    // Returns a new floating variant for each property the introspection lists. Every name not
    // matched below gets an empty string.
    GVariant* property(const char* name) const {
        const std::string_view property(name);
        if (property == "Category") {
            return g_variant_new_string("ApplicationStatus");
        }
        if (property == "Id") {
            return g_variant_new_string(description_.id.c_str());
        }
        if (property == "Title") {
            // The tooltip text doubles as the title.
            return g_variant_new_string(description_.tooltip.c_str());
        }
        if (property == "Status") {
            return g_variant_new_string("Active");
        }
        if (property == "WindowId") {
            return g_variant_new_int32(0);
        }
        if (property == "IconPixmap") {
            return pixmaps();
        }
        if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") {
            return empty_pixmaps();
        }
        if (property == "ToolTip") {
            // Fills the (icon name, pixmaps, title, description) structure: no icon name, no
            // pixmaps, the tooltip text as title, and an empty description.
            return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), description_.tooltip.c_str(),
                                 "");
        }
        if (property == "ItemIsMenu") {
            // The left click has an action of its own.
            return g_variant_new_boolean(FALSE);
        }
        if (property == "Menu") {
            // A placeholder object path stands in when there is no menu, since the Menu property
            // must be an object path.
            return g_variant_new_object_path(description_.menu ? menu_path : "/NO_DBUSMENU");
        }
        // IconName, IconThemePath, OverlayIconName, AttentionIconName
        return g_variant_new_string("");
    }

    GVariant* pixmaps() const {
        // With no image the array is empty, as for the other pixmap properties.
        if (pixmap_.empty()) {
            return empty_pixmaps();
        }
        GVariant* bytes =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap_.data(), pixmap_.size(), 1);
        GVariant* entry =
            g_variant_new("(ii@ay)", description_.icon->width, description_.icon->height, bytes);
        // A single entry: the icon's width, its height and the converted bytes.
        return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &entry, 1);
    }

    void method(const char* name, GVariant* parameters) {
        const std::string_view method(name);
        gint32 x = 0;
        gint32 y = 0;
        // Scroll carries (int, string) rather than two ints, so its x and y stay 0. No branch
        // below handles Scroll, so it does nothing.
        if (method != "Scroll") {
            g_variant_get(parameters, "(ii)", &x, &y);
        }
        const Position at{x, y};
        // Activate becomes a left click, which may also open the popup. SecondaryActivate becomes
        // a middle click. ContextMenu only opens the popup and sends no click.
        if (method == "Activate") {
            click(MouseButton::Left, at);
            if (description_.show_menu_on_left_click && popup_) {
                popup_->popup(at);
            }
        } else if (method == "SecondaryActivate") {
            click(MouseButton::Middle, at);
        } else if (method == "ContextMenu") {
            if (popup_) {
                popup_->popup(at);
            }
        }
    }

    void click(MouseButton button, Position at) {
        // Each activation is reported as a press followed by a release at the same point.
        deliver_pointer_event(backend_,
                              click_event(description_.id, button, MouseButtonState::Down, at));
        deliver_pointer_event(backend_,
                              click_event(description_.id, button, MouseButtonState::Up, at));
    }

    static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer data) {
        // Answer first: a handler may open a modal dialog.
        const auto kept = add_reference(parameters);
        // An empty reply, sent before the handler runs.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        detail::at_boundary(detail::stop_program, "tray icon method", [&] {
            static_cast<StatusNotifierIcon*>(data)->method(method, kept.get());
        });
    }

    static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* name, GError**, gpointer data) {
        // at_boundary passes the lambda's return value back, and the variant goes to GDBus.
        return detail::at_boundary(detail::stop_program, "tray icon property", [&] {
            return static_cast<StatusNotifierIcon*>(data)->property(name);
        });
    }

    static gboolean on_ready_to_register(gpointer data) {
        detail::at_boundary(detail::stop_program, "tray watcher",
                            [&] { static_cast<StatusNotifierIcon*>(data)->start_watching(); });
        // Removing the source makes this a one-shot idle. start_watching zeroes start_id_ so the
        // destructor does not remove it again.
        return G_SOURCE_REMOVE;
    }

    void start_watching() {
        start_id_ = 0;
        // A host that starts or stops behind the same watcher.
        host_signals_id_ = g_dbus_connection_signal_subscribe(
            connection_.get(), nullptr, watcher_name, nullptr, watcher_path, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &StatusNotifierIcon::on_watcher_signal, this, nullptr);
        // A watcher that owns the name at this point is reported through on_watcher_appeared as
        // well, so registration happens in both cases.
        watch_id_ = g_bus_watch_name_on_connection(
            connection_.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
            &StatusNotifierIcon::on_watcher_appeared, &StatusNotifierIcon::on_watcher_vanished,
            this, nullptr);
    }

    static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        detail::at_boundary(detail::stop_program, "tray watcher", [&] {
            static_cast<StatusNotifierIcon*>(data)->register_with_watcher();
        });
    }

    static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
        detail::at_boundary(detail::stop_program, "tray watcher",
                            [&] { static_cast<StatusNotifierIcon*>(data)->watcher_vanished(); });
    }

    static void on_watcher_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* name, GVariant*, gpointer data) {
        detail::at_boundary(detail::stop_program, "tray watcher", [&] {
            const std::string_view signal(name);
            auto* self = static_cast<StatusNotifierIcon*>(data);
            // Before registration the signal is ignored; registration_answered asks for a host
            // itself once registration succeeds.
            if (self->registered_ && (signal == "StatusNotifierHostRegistered" ||
                                      signal == "StatusNotifierHostUnregistered")) {
                // Another host may still be there when one goes.
                self->ask_for_host();
            }
        });
    }

    // A call's answer, handed to the icon: destroying the icon cancels its
    // calls, and a cancelled call answers into nothing.
    template <void (StatusNotifierIcon::*answered)(GVariant*, const GError*)>
    static void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
        Owned<GError> error;
        const auto reply =
            adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, receive(error)));
        // A cancelled call means the icon may already be freed, so data is not touched.
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return;
        }
        detail::at_boundary(detail::stop_program, "tray watcher answer", [&] {
            (static_cast<StatusNotifierIcon*>(data)->*answered)(reply.get(), error.get());
        });
    }

    static void on_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
        detail::at_boundary(detail::stop_program, "menu choice", [&] {
            auto* self = static_cast<StatusNotifierIcon*>(data);
            const auto* id =
                static_cast<const char*>(g_object_get_data(G_OBJECT(item), item_id_key));
            // An item without an attached id is ignored.
            if (id != nullptr) {
                deliver_menu_choice(self->backend_, self->menu_id(), id);
            }
        });
    }

    GtkBackend& backend_;
    TrayIconData description_;
    Owned<GDBusConnection> connection_;
    // Told whenever the item learns whether a host shows it.
    std::function<void()> on_change_;
    Owned<GCancellable> cancellable_ = adopt(g_cancellable_new());
    // Set only after the watcher accepts the registration; reset whenever a registration starts or
    // the watcher vanishes.
    bool registered_ = false;
    // The last host answer from the watcher.
    bool host_shows_ = false;
    guint host_signals_id_ = 0;
    std::vector<std::uint8_t> pixmap_;
    std::unique_ptr<PopupMenu> popup_;
    Owned<GDBusNodeInfo> node_;
    guint object_id_ = 0;
    guint watch_id_ = 0;
    guint start_id_ = 0;
    std::string bus_name_;
    Owned<DbusmenuServer> server_;
    Owned<DbusmenuMenuitem> root_;
    std::vector<DbusmenuMenuitem*> items_;  // held by the root
};

}  // namespace

Result<std::unique_ptr<NativeTrayIcon>> make_status_notifier_icon(GtkBackend& backend,
                                                                  const TrayIconData& description,
                                                                  std::function<void()> on_change) {
    Owned<GError> error;
    // A failed bus connection is returned as an error naming the missing session bus.
    auto connection = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, receive(error)));
    if (!connection) {
        return make_error(std::string("no session bus: ") + error->message);
    }
    auto icon = std::make_unique<StatusNotifierIcon>(backend, description, std::move(connection),
                                                     std::move(on_change));
    // If start fails, icon is destroyed on return, and its destructor undoes what start had
    // already set up.
    VEMMEL_TRY(icon->start());
    return std::unique_ptr<NativeTrayIcon>(std::move(icon));
}

}  // namespace vemmel::gtk
