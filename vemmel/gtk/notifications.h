#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "answer_once.h"
#include "owned.h"
#include "platform/requests.h"
#include "vemmel/result.h"

namespace vemmel::gtk {

// Desktop notifications through org.freedesktop.Notifications on the session
// bus. Every call is asynchronous; answers arrive on the event-loop thread.
class DesktopNotifications : public std::enable_shared_from_this<DesktopNotifications> {
  public:
    ~DesktopNotifications();

    void show(const NotificationRequest& request,
              std::function<void(Result<std::uint32_t>)> on_shown);
    void close(std::uint32_t id);

  private:
    static void server_changed(gpointer watcher);
    static void on_server_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer watcher);
    static void on_server_vanished(GDBusConnection*, const gchar*, gpointer watcher);

    struct Asked {
        std::weak_ptr<DesktopNotifications> self;
        std::function<void(bool)> next;
    };
    static void capabilities_answered(GObject* source, GAsyncResult* result, Asked& asked);
    static void notify_answered(GObject* source, GAsyncResult* result,
                                detail::AnswerOnce<Result<std::uint32_t>>& pending);

    Result<GDBusConnection*> connection();
    void with_capabilities(std::function<void(bool reads_body_markup)> next);
    void notify(const NotificationRequest& request, bool reads_body_markup,
                std::function<void(Result<std::uint32_t>)> on_shown);

    Owned<GDBusConnection> connection_;
    guint watch_ = 0;
    // Whether the server reads markup in the body; asked once per server.
    std::optional<bool> reads_body_markup_;
};

}  // namespace vemmel::gtk
