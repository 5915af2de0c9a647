#pragma once

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <type_traits>

// Owners of GLib references: each holds one reference (or the one copy of a
// boxed value) and gives it back when it goes. Every GObject and every
// ref-counted GLib value the backend keeps is held by one.
namespace vemmel::gtk {

// How a value of each type is given back; GObjects unless said otherwise.
template <class T>
struct Release {
    void operator()(T* value) const { g_object_unref(value); }
};

template <class T, void (*Unref)(T*)>
struct ReleaseWith {
    void operator()(T* value) const { Unref(value); }
};
template <>
struct Release<GVariant> : ReleaseWith<GVariant, g_variant_unref> {};
template <>
struct Release<GError> : ReleaseWith<GError, g_error_free> {};
template <>
struct Release<GBytes> : ReleaseWith<GBytes, g_bytes_unref> {};
template <>
struct Release<GMainLoop> : ReleaseWith<GMainLoop, g_main_loop_unref> {};
template <>
struct Release<GDBusNodeInfo> : ReleaseWith<GDBusNodeInfo, g_dbus_node_info_unref> {};
template <>
struct Release<GdkEvent> : ReleaseWith<GdkEvent, gdk_event_free> {};
template <>
struct Release<WebKitUserScript> : ReleaseWith<WebKitUserScript, webkit_user_script_unref> {};
template <>
struct Release<WebKitScriptMessageReply>
    : ReleaseWith<WebKitScriptMessageReply, webkit_script_message_reply_unref> {};

template <class T>
using Owned = std::unique_ptr<T, Release<T>>;

// Takes over a reference the caller was given (a constructor's, a
// "transfer full" answer's). Nothing is taken from a null pointer.
template <class T>
Owned<T> adopt(T* value) {
    return Owned<T>(value);
}

// Adds a reference of its own to a value someone else holds.
template <class T>
Owned<T> add_reference(T* value) {
    if constexpr (std::is_same_v<T, GVariant>) {
        return Owned<T>(value != nullptr ? g_variant_ref(value) : nullptr);
    } else if constexpr (std::is_same_v<T, WebKitScriptMessageReply>) {
        return Owned<T>(value != nullptr ? webkit_script_message_reply_ref(value) : nullptr);
    } else {
        return Owned<T>(value != nullptr ? static_cast<T*>(g_object_ref(value)) : nullptr);
    }
}

// Receives a value through a C out-parameter into its owner:
// `call(..., receive(error))`. The owner has it once the call has returned.
template <class T>
class Receiver {
  public:
    explicit Receiver(Owned<T>& owner) : owner_(owner) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { owner_.reset(value_); }
    operator T**() { return &value_; }

  private:
    Owned<T>& owner_;
    T* value_ = nullptr;
};
template <class T>
Receiver<T> receive(Owned<T>& owner) {
    owner.reset();
    return Receiver<T>(owner);
}

// Connects the handler with data that the connection owns: the data goes when
// the handler is disconnected or the instance is disposed, whichever comes
// first, and never while the handler runs.
template <class Data>
gulong connect_owned(gpointer instance, const char* signal, GCallback handler,
                     std::unique_ptr<Data> data) {
    return g_signal_connect_data(
        instance, signal, handler, data.release(),
        [](gpointer owned, GClosure*) { delete static_cast<Data*>(owned); }, GConnectFlags{});
}

}  // namespace vemmel::gtk
