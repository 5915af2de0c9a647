#include "new_window.h"

#include <algorithm>
#include <string_view>

namespace vemmel::detail {
namespace {

std::string_view without_query(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

bool answers(const NewWindowIntent& intent, const NewWindowRequest& request) {
    if (intent.form != request.form) {
        return false;
    }
    return request.form ? without_query(intent.address) == without_query(request.address)
                        : intent.address == request.address;
}

}  // namespace

void NewWindowIntents::add(WindowId window, NewWindowIntent intent) {
    auto& kept = intents_[window];
    kept.push_back(std::move(intent));
    if (kept.size() > kept_per_window) {
        kept.pop_front();
    }
}

std::optional<NewWindowIntent> NewWindowIntents::take(WindowId window,
                                                      const NewWindowRequest& request) {
    const auto found = intents_.find(window);
    if (found == intents_.end()) {
        return std::nullopt;
    }
    auto& kept = found->second;
    const auto latest = std::find_if(kept.rbegin(), kept.rend(),
                                     [&](const auto& intent) { return answers(intent, request); });
    if (latest == kept.rend()) {
        return std::nullopt;
    }
    auto intent = std::move(*latest);
    kept.erase(std::next(latest).base());
    return intent;
}

void NewWindowIntents::forget(WindowId window) {
    intents_.erase(window);
}

PageMessage new_window_open(const NewWindowRequest& request, CallingPage requester) {
    return PageMessage{"plugin:shell|open", nlohmann::json{{"path", request.address}},
                       std::move(requester)};
}

}  // namespace vemmel::detail
