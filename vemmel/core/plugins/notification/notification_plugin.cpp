/*
 * Serves the page's notification commands. It reads notification requests from command arguments,
 * hands them to the platform backend, records what was shown, and gives fixed desktop answers to
 * permission, channel and schedule queries. `commands()` maps each command name to a handler;
 * "notify", "show" and "batch" answer later through `show_all`. `show_all` reads every
 * notification, calls `show` for each, and uses one shared `Countdown` to send the answer. Shown
 * notifications live in a mutex-guarded `Record` behind a shared_ptr. Backend callbacks hold only
 * a weak_ptr to it, and `get_active` and `remove_active` read and prune it.
 */
#include "notification_plugin.h"

#include <algorithm>
#include <memory>

#include "ipc/arguments.h"
#include "vemmel/plugins.h"

namespace vemmel::plugins {
namespace {

using detail::ArgumentReader;

// The permission state reported for every permission query.
constexpr std::string_view granted = "granted";

// Answers the page once every one of `count` shows has ended: the first
// error, or null.
class Countdown {
  public:
    // A count of zero, as for an empty batch, answers null at once, because no `done` call will
    // ever come.
    Countdown(CommandReply reply, std::size_t count) : reply_(std::move(reply)), left_(count) {
        if (left_ == 0) {
            reply_.answer(nullptr);
        }
    }
    // An error answers immediately and does not decrement the count; only successes do. With three
    // shows where the second fails, the error is answered and the two successes leave `left_` at
    // 1, so no null answer follows.
    void done(const Status& status) {
        if (!status.ok()) {
            reply_.answer_error(status.error().text);
        } else if (--left_ == 0) {
            reply_.answer(nullptr);
        }
    }

  private:
    CommandReply reply_;
    // The number of successful shows still awaited before the null answer.
    std::size_t left_;
};

}  // namespace

// "title" is required, "body" defaults to an empty string, and "id" may be absent. The first field
// that fails to read decides the returned error.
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
    // An absent id stays nullopt; `show` later falls back to the server's id.
    notification.id = *id;
    return notification;
}

// Reads the "options" object from the call and takes the notification fields from it.
Result<PageNotification> read_notify(std::string_view command, const PageCommandCall& call) {
    const ArgumentReader arguments(command, call);
    auto options = arguments.optional_object("options");
    if (!options.ok()) {
        return options.error();
    }
    return read_page_notification(*options);
}

// "notifications" is required even though it is read as optional. Null gives the "missing required
// key" message and any other non-array gives "expected a sequence". One bad entry fails the whole
// batch, so nothing in it is shown. An empty array gives an empty list.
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

// An absent or null "notifications" gives nullopt, meaning remove all. An empty array gives an
// empty list, which removes nothing. Entries may mix plain integers and objects: [3, {"id": 5}]
// gives {3, 5}.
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
    // One error value is returned for every kind of malformed entry.
    const auto wrong = arguments.invalid(
        "notifications", "expected a sequence of integer ids or of maps with an integer `id`");
    if (!list->is_array()) {
        return wrong;
    }
    std::vector<std::int64_t> ids;
    for (const auto& entry : *list) {
        // Points either at the entry itself or, for an object, at its "id" member, so both forms
        // share the integer check below.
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

// The request carries the product name as the app name. The callback holds only a weak_ptr, so an
// answer arriving after the plug-in is gone still calls `done` but records nothing.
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
                // Takes the same mutex that `active`, `remove_active` and `register_listener` use.
                const std::lock_guard lock(shown->mutex);
                // The page's id if it gave one, else the server's: with no page id and a server id
                // of 42, the page sees id 42.
                shown->shown.push_back(Shown{notification.id.value_or(*id), *id, notification.title,
                                             notification.body});
            }
            done(success());
        });
}

// Lists each recorded notification as {id, title, body}, in the order the shows succeeded.
nlohmann::json NotificationPlugin::active() const {
    const std::lock_guard lock(record_->mutex);
    auto list = nlohmann::json::array();
    for (const auto& shown : record_->shown) {
        list.push_back({{"id", shown.page_id}, {"title", shown.title}, {"body", shown.body}});
    }
    return list;
}

// With nullopt, every record is removed. Otherwise, every record whose page id is listed is
// removed, including all records that share the same id.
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
    // Closing happens after the lock is released, so the backend is never called while the mutex
    // is held.
    for (const auto id : closing) {
        backend.close_notification(id);
    }
}

namespace {

// What a desktop answers where the page asks of permissions, channels,
// schedules and action types.
Result<nlohmann::json> permission_granted(NotificationPlugin&, std::string_view,
                                          const PageCommandCall&) {
    // These fixed answers ignore their arguments: permission is always granted, and listings are
    // always empty.
    return nlohmann::json(true);
}
Result<nlohmann::json> permission_state(NotificationPlugin&, std::string_view,
                                        const PageCommandCall&) {
    return nlohmann::json(granted);
}
Result<nlohmann::json> none_listed(NotificationPlugin&, std::string_view, const PageCommandCall&) {
    return nlohmann::json::array();
}
Result<nlohmann::json> accepted(NotificationPlugin&, std::string_view, const PageCommandCall&) {
    return nlohmann::json(nullptr);
}

}  // namespace

// "answered" handlers return a result; "answers_itself" handlers reply through `call.reply()`
// themselves. "notify" and "show" share `show_one`.
std::span<const detail::PluginCommand<NotificationPlugin>> NotificationPlugin::commands() {
    using detail::answered;
    using detail::answers_itself;
    using Self = NotificationPlugin;
    // Being static, the table outlives every call, so the returned span stays valid.
    static constexpr detail::PluginCommand<NotificationPlugin> table[] = {
        {"batch", answers_itself<&Self::show_batch>},
        {"cancel", answered<accepted>},
        {"check_permissions", answered<permission_state>},
        {"create_channel", answered<accepted>},
        {"delete_channel", answered<accepted>},
        {"get_active", answered<&Self::get_active>},
        {"get_pending", answered<none_listed>},
        {"is_permission_granted", answered<permission_granted>},
        {"list_channels", answered<none_listed>},
        {"notify", answers_itself<&Self::show_one>},
        {"permission_state", answered<permission_state>},
        {"register_action_types", answered<accepted>},
        {"register_listener", answered<&Self::register_listener>},
        {"remove_active", answered<&Self::remove_from_page>},
        {"request_permission", answered<permission_state>},
        {"show", answers_itself<&Self::show_one>},
    };
    return table;
}

Result<nlohmann::json> NotificationPlugin::register_listener(std::string_view,
                                                             const PageCommandCall&) {
    const std::lock_guard lock(record_->mutex);
    // Listener ids start at 1 and rise by one per registration. Nothing else is done with them.
    return nlohmann::json(record_->next_listener++);
}

Result<nlohmann::json> NotificationPlugin::get_active(std::string_view, const PageCommandCall&) {
    return active();
}

Result<nlohmann::json> NotificationPlugin::remove_from_page(std::string_view command,
                                                            const PageCommandCall& call) {
    // The application is needed for its backend, which closes the removed notifications.
    const auto app = application();
    if (!app.ok()) {
        return app.error();
    }
    const auto ids = read_removed_ids(command, call);
    if (!ids.ok()) {
        return ids.error();
    }
    remove_active((*app)->backend(), *ids);
    return nlohmann::json(nullptr);
}

// Wraps the single notification in a one-element list so that "notify" and "batch" share
// `show_all`.
void NotificationPlugin::show_one(std::string_view command, PageCommandCall& call) {
    // Capturing by reference is sound because `show_all` calls `read` before it returns.
    show_all(call, [&]() -> Result<std::vector<PageNotification>> {
        auto notification = read_notify(command, call);
        if (!notification.ok()) {
            return notification.error();
        }
        return std::vector{std::move(notification).value()};
    });
}

void NotificationPlugin::show_batch(std::string_view command, PageCommandCall& call) {
    show_all(call, [&] { return read_batch(command, call); });
}

// Takes the reply first so that every failure below can answer through it. All notifications are
// read and checked before any is shown.
void NotificationPlugin::show_all(
    PageCommandCall& call, const std::function<Result<std::vector<PageNotification>>()>& read) {
    const auto reply = call.reply();
    const auto app = application();
    if (!app.ok()) {
        reply.answer_error(app.error().text);
        return;
    }
    const auto notifications = read();
    if (!notifications.ok()) {
        reply.answer_error(notifications.error().text);
        return;
    }
    // Each show callback holds the countdown, so it lives until the last backend answer arrives.
    auto countdown = std::make_shared<Countdown>(reply, notifications->size());
    for (const auto& notification : *notifications) {
        show(**app, notification, [countdown](Status status) { countdown->done(status); });
    }
}

std::unique_ptr<Plugin> notification() {
    return std::make_unique<NotificationPlugin>();
}

}  // namespace vemmel::plugins
