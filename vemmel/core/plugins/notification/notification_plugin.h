#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/arguments.h"
#include "ipc/command_table.h"
#include "platform/requests.h"
#include "plugins/shared/linked_plugin.h"
#include "vemmel/page_command.h"

namespace vemmel::plugins {

// One notification as the page described it.
struct PageNotification {
    std::optional<std::int64_t> id;  // the page's own id, if it gave one
    std::string title;
    std::string body;

    bool operator==(const PageNotification&) const = default;
};

// A notification from the fields of an options object: "title" (required),
// "body" and "id"; the other fields a page may set have no desktop meaning
// here and are left alone.
Result<PageNotification> read_page_notification(const detail::ArgumentReader& options);
// "notify" and "show": the argument "options".
Result<PageNotification> read_notify(std::string_view command, const PageCommandCall& call);
// "batch": the argument "notifications", a list of options objects.
Result<std::vector<PageNotification>> read_batch(std::string_view command,
                                                 const PageCommandCall& call);
// "remove_active": the ids in the argument "notifications" (objects with an
// "id", or plain ids); nothing means all of them.
Result<std::optional<std::vector<std::int64_t>>> read_removed_ids(std::string_view command,
                                                                  const PageCommandCall& call);

// The plug-in "notification": the page's notifications become desktop
// notifications, shown at once. A desktop grants the permission, schedules
// nothing (pending is always empty, cancelling pending ones does nothing),
// and has no channels or action types (accepted, listed as none). Active
// notifications are those shown in this run that the page has not removed.
class NotificationPlugin : public detail::TablePlugin<NotificationPlugin, LinkedPlugin> {
  public:
    std::string_view name() const override { return "notification"; }
    static std::span<const detail::PluginCommand<NotificationPlugin>> commands();

  private:
    Result<nlohmann::json> register_listener(std::string_view command, const PageCommandCall& call);
    Result<nlohmann::json> get_active(std::string_view command, const PageCommandCall& call);
    Result<nlohmann::json> remove_from_page(std::string_view command, const PageCommandCall& call);
    void show_one(std::string_view command, PageCommandCall& call);
    void show_batch(std::string_view command, PageCommandCall& call);
    // Shows what `read` takes from the call and answers once all are shown.
    void show_all(PageCommandCall& call,
                  const std::function<Result<std::vector<PageNotification>>()>& read);

    struct Shown {
        std::int64_t page_id;
        std::uint32_t server_id;
        std::string title;
        std::string body;
    };

    void show(detail::AppState& app, const PageNotification& notification,
              std::function<void(Status)> done);
    nlohmann::json active() const;
    void remove_active(Backend& backend, const std::optional<std::vector<std::int64_t>>& ids);

    // Shared with the platform's answers, which may come after the plug-in
    // is gone.
    struct Record {
        std::mutex mutex;
        std::vector<Shown> shown;
        std::int64_t next_listener = 1;
    };
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

}  // namespace vemmel::plugins
