#include "notification_plugin.h"

#include <algorithm>
#include <memory>

#include "../../ipc/arguments.h"
#include "vemmel/plugins.h"

namespace vemmel::plugins {
namespace {

using detail::ArgumentReader;

constexpr std::string_view granted = "granted";

// Answers the page once every one of `count` shows has ended: the first
// error, or null.
class Countdown {
  public:
    Countdown(CommandReply reply, std::size_t count) : reply_(std::move(reply)), left_(count) {
        if (left_ == 0) {
            reply_.answer(nullptr);
        }
    }
    void done(const Status& status) {
        if (!status.ok()) {
            reply_.answer_error(status.error().text);
        } else if (--left_ == 0) {
            reply_.answer(nullptr);
        }
    }

  private:
    CommandReply reply_;
    std::size_t left_;
};

}  // namespace

Result<PageNotification> read_page_notification(const ArgumentReader& options) {
    PageNotification notification;
    auto title = options.string("title");
    if (!title.ok()) {
        return title.error();
    }
    notification.title = std::move(*title);
    auto body = options.optional_string("body");
    if (!body.ok()) {
        return body.error();
    }
    notification.body = body->value_or("");
    auto id = options.optional_integer("id");
    if (!id.ok()) {
        return id.error();
    }
    notification.id = *id;
    return notification;
}

Result<PageNotification> read_notify(std::string_view command, const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto options = arguments.optional_object("options");
    if (!options.ok()) {
        return options.error();
    }
    return read_page_notification(*options);
}

Result<std::vector<PageNotification>> read_batch(std::string_view command,
                                                 const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto list = arguments.optional_value("notifications");
    if (!list.ok()) {
        return list.error();
    }
    if (!list->is_array()) {
        return arguments.invalid("notifications", list->is_null()
                                                      ? "command " + std::string(command) +
                                                            " missing required key notifications"
                                                      : "expected a sequence");
    }
    std::vector<PageNotification> notifications;
    for (const auto& entry : *list) {
        auto options = arguments.nested_object("notifications", entry);
        if (!options.ok()) {
            return options.error();
        }
        auto notification = read_page_notification(*options);
        if (!notification.ok()) {
            return notification.error();
        }
        notifications.push_back(std::move(*notification));
    }
    return notifications;
}

Result<std::optional<std::vector<std::int64_t>>> read_removed_ids(std::string_view command,
                                                                  const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto list = arguments.optional_value("notifications");
    if (!list.ok()) {
        return list.error();
    }
    if (list->is_null()) {
        return std::optional<std::vector<std::int64_t>>{};
    }
    const auto wrong = arguments.invalid(
        "notifications", "expected a sequence of integer ids or of maps with an integer `id`");
    if (!list->is_array()) {
        return wrong;
    }
    std::vector<std::int64_t> ids;
    for (const auto& entry : *list) {
        const auto* id = &entry;
        if (entry.is_object()) {
            const auto found = entry.find("id");
            if (found == entry.end()) {
                return wrong;
            }
            id = &*found;
        }
        if (!id->is_number_integer()) {
            return wrong;
        }
        ids.push_back(id->get<std::int64_t>());
    }
    return std::optional<std::vector<std::int64_t>>(std::move(ids));
}

void NotificationPlugin::show(detail::AppState& app, const PageNotification& notification,
                              std::function<void(Status)> done) {
    NotificationRequest request{app.context().product.name, notification.title, notification.body};
    std::weak_ptr<Record> record = record_;
    app.backend().show_notification(
        request, [record, notification, done = std::move(done)](Result<std::uint32_t> id) {
            if (!id.ok()) {
                done(id.error());
                return;
            }
            if (const auto shown = record.lock()) {
                const std::lock_guard lock(shown->mutex);
                shown->shown.push_back(Shown{notification.id.value_or(*id), *id, notification.title,
                                             notification.body});
            }
            done(success());
        });
}

nlohmann::json NotificationPlugin::active() const {
    const std::lock_guard lock(record_->mutex);
    auto list = nlohmann::json::array();
    for (const auto& shown : record_->shown) {
        list.push_back({{"id", shown.page_id}, {"title", shown.title}, {"body", shown.body}});
    }
    return list;
}

void NotificationPlugin::remove_active(Backend& backend,
                                       const std::optional<std::vector<std::int64_t>>& ids) {
    std::vector<std::uint32_t> closing;
    {
        const std::lock_guard lock(record_->mutex);
        std::erase_if(record_->shown, [&](const Shown& shown) {
            const bool removed =
                !ids || std::find(ids->begin(), ids->end(), shown.page_id) != ids->end();
            if (removed) {
                closing.push_back(shown.server_id);
            }
            return removed;
        });
    }
    for (const auto id : closing) {
        backend.close_notification(id);
    }
}

std::span<const detail::PluginCommand<NotificationPlugin>> NotificationPlugin::commands() {
    static constexpr detail::PluginCommand<NotificationPlugin> table[] = {
        {"batch", detail::answers_itself<&NotificationPlugin::run>},
        {"cancel", detail::answers_itself<&NotificationPlugin::run>},
        {"check_permissions", detail::answers_itself<&NotificationPlugin::run>},
        {"create_channel", detail::answers_itself<&NotificationPlugin::run>},
        {"delete_channel", detail::answers_itself<&NotificationPlugin::run>},
        {"get_active", detail::answers_itself<&NotificationPlugin::run>},
        {"get_pending", detail::answers_itself<&NotificationPlugin::run>},
        {"is_permission_granted", detail::answers_itself<&NotificationPlugin::run>},
        {"list_channels", detail::answers_itself<&NotificationPlugin::run>},
        {"notify", detail::answers_itself<&NotificationPlugin::run>},
        {"permission_state", detail::answers_itself<&NotificationPlugin::run>},
        {"register_action_types", detail::answers_itself<&NotificationPlugin::run>},
        {"register_listener", detail::answers_itself<&NotificationPlugin::run>},
        {"remove_active", detail::answers_itself<&NotificationPlugin::run>},
        {"request_permission", detail::answers_itself<&NotificationPlugin::run>},
        {"show", detail::answers_itself<&NotificationPlugin::run>},
    };
    return table;
}

void NotificationPlugin::run(std::string_view command, PageCommandCall& call) {
    const auto reply = call.reply();
    // Answers that need nothing of the desktop.
    if (command == "is_permission_granted") {
        reply.answer(true);
        return;
    }
    if (command == "request_permission" || command == "permission_state" ||
        command == "check_permissions") {
        reply.answer(granted);
        return;
    }
    if (command == "get_pending" || command == "list_channels") {
        reply.answer(nlohmann::json::array());
        return;
    }
    if (command == "cancel" || command == "create_channel" || command == "delete_channel" ||
        command == "register_action_types") {
        reply.answer(nullptr);
        return;
    }
    if (command == "register_listener") {
        const std::lock_guard lock(record_->mutex);
        reply.answer(record_->next_listener++);
        return;
    }
    if (command == "get_active") {
        reply.answer(active());
        return;
    }

    const bool single = command == "notify" || command == "show";
    const auto app = application();
    if (!app.ok()) {
        reply.answer_error(app.error().text);
        return;
    }
    if (command == "remove_active") {
        auto ids = read_removed_ids(command, call);
        if (!ids.ok()) {
            reply.answer_error(ids.error().text);
            return;
        }
        remove_active((*app)->backend(), *ids);
        reply.answer(nullptr);
        return;
    }

    std::vector<PageNotification> notifications;
    if (single) {
        auto notification = read_notify(command, call);
        if (!notification.ok()) {
            reply.answer_error(notification.error().text);
            return;
        }
        notifications.push_back(std::move(*notification));
    } else {
        auto batch = read_batch(command, call);
        if (!batch.ok()) {
            reply.answer_error(batch.error().text);
            return;
        }
        notifications = std::move(*batch);
    }
    auto countdown = std::make_shared<Countdown>(reply, notifications.size());
    for (const auto& notification : notifications) {
        show(**app, notification, [countdown](Status status) { countdown->done(status); });
    }
}

std::unique_ptr<Plugin> notification() {
    return std::make_unique<NotificationPlugin>();
}

}  // namespace vemmel::plugins
