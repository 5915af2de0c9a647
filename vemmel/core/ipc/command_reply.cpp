/*
 * Gives each command call one shared answer channel so the page gets at most one answer. The first
 * answer or answer_error takes the sender under the mutex, and later calls find it taken and send
 * nothing. When the last copy of the reply goes away without an answer, an error is sent instead.
 * Exceptions thrown by a sender are swallowed.
 */
#include <mutex>

#include "vemmel/page_command.h"

namespace vemmel {

struct CommandReply::Channel {
    std::mutex mutex;
    PageAnswerSender sender;
    bool answered = false;

    explicit Channel(PageAnswerSender send) : sender(std::move(send)) {}

    // Takes the sender for the first answer only.
    PageAnswerSender take() {
        const std::lock_guard lock(mutex);
        if (answered) {
            return nullptr;
        }
        answered = true;
        // Moving the sender out leaves the channel with none, and answered is set, so neither a
        // later call nor the destructor sends again.
        return std::move(sender);
    }

    static void send(const PageAnswerSender& sender, PageAnswer answer) noexcept {
        if (!sender) {
            return;
        }
        try {
            sender(std::move(answer));
        } catch (...) {
            // The page is gone or cannot take the answer; nothing is left to tell.
        }
    }

    // Runs when the last CommandReply sharing this channel is destroyed, so no other copy can race
    // on answered.
    ~Channel() {
        if (!answered) {
            send(sender, make_error("the command ended without an answer"));
        }
    }
};

CommandReply::CommandReply(PageAnswerSender sender)
    : channel_(std::make_shared<Channel>(std::move(sender))) {}

void CommandReply::answer(nlohmann::json value) const {
    Channel::send(channel_->take(), std::move(value));
}

void CommandReply::answer_error(std::string text) const {
    Channel::send(channel_->take(), make_error(std::move(text)));
}

bool CommandReply::answered() const {
    const std::lock_guard lock(channel_->mutex);
    return channel_->answered;
}

}  // namespace vemmel
