#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemmel/grants.h"
#include "vemmel/page_origin.h"
#include "vemmel/result.h"

namespace vemmel {

// The shell's data about the page that sent a command.
struct CallingPage {
    std::string window_label;
    std::string webview_label;
    PageOrigin origin;
    // The sending document: a token that the shell's bridge picks afresh in
    // every document, so that calls back reach that document and no later one.
    std::string document;
};

// A command's arguments: a JSON value, or a raw byte body.
using CommandArguments = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

struct PageMessage {
    std::string command;  // the full name, as the page sent it
    CommandArguments arguments;
    CallingPage page;
};

// The page's answer: a JSON value, or an error text.
using PageAnswer = Result<nlohmann::json>;
using PageAnswerSender = std::function<void(PageAnswer)>;

// The way back to the calling page. Copies share one channel; the first
// answer is sent and later ones are dropped. A channel that was never
// answered answers with an error when its last copy goes. Callable from any
// thread.
class CommandReply {
  public:
    explicit CommandReply(PageAnswerSender sender);

    void answer(nlohmann::json value) const;
    void answer_error(std::string text) const;
    bool answered() const;

  private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
};

// A call of a page-callable command, owned by whoever handles it.
class PageCommandCall {
  public:
    PageCommandCall(PageMessage message, CommandReply reply, std::vector<CommandGrant> grants = {})
        : message_(std::move(message)), reply_(std::move(reply)), grants_(std::move(grants)) {}

    const PageMessage& message() const { return message_; }
    const std::string& command() const { return message_.command; }
    const CommandArguments& arguments() const { return message_.arguments; }
    const CallingPage& page() const { return message_.page; }
    const CommandReply& reply() const { return reply_; }
    const std::vector<CommandGrant>& grants() const { return grants_; }

  private:
    PageMessage message_;
    CommandReply reply_;
    std::vector<CommandGrant> grants_;
};

// Reads the named argument of the call as text, borrowed from the call's
// arguments. The error texts are the ones the page receives.
Result<std::string_view> read_string_argument(std::string_view command, std::string_view key,
                                              const PageCommandCall& call);

}  // namespace vemmel
