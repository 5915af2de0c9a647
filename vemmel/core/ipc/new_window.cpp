/*
 * Keeps, per window, a bounded queue of the words that frames give about new windows, and matches
 * the engine's requests and navigations against them. add caps each queue, take picks the latest
 * match and then clears that kind, settle clears a kind, and forget drops the window. It also
 * turns a request into the shell plug-in's open message and decides whether the request can be
 * handed over.
 */
#include "new_window.h"

#include <algorithm>

namespace vemmel::detail {
namespace {

void drop_kind(std::deque<NewWindowIntent>& kept, bool form) {
    std::erase_if(kept, [form](const auto& intent) { return intent.form == form; });
}

}  // namespace

void NewWindowIntents::add(WindowId window, NewWindowIntent intent) {
    auto& kept = intents_[window];
    kept.push_back(std::move(intent));
    // With the cap at 16, a 17th add drops the oldest word.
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
    std::optional<NewWindowIntent> taken;
    // Searched from the back, so the latest word wins when the same address was announced twice.
    const auto latest = std::find_if(kept.rbegin(), kept.rend(), [&](const auto& intent) {
        return intent.form == request.form && intent.address == request.address;
    });
    if (latest != kept.rend()) {
        taken = std::move(*latest);
    }
    // Cleared whether or not one matched, so no word of this kind outlives the engine's decision.
    drop_kind(kept, request.form);
    return taken;
}

void NewWindowIntents::settle(WindowId window, const FrameNavigation& navigation) {
    if (const auto found = intents_.find(window); found != intents_.end()) {
        drop_kind(found->second, navigation.form);
    }
}

void NewWindowIntents::forget(WindowId window) {
    intents_.erase(window);
}

PageMessage new_window_open(const NewWindowRequest& request, CallingPage requester) {
    return PageMessage{"plugin:shell|open", nlohmann::json{{"path", request.address}},
                       std::move(requester)};
}

bool hands_over_whole(const NewWindowRequest& request) {
    return request.method == "GET";
}

std::string not_handed_over_line(const NewWindowRequest& request) {
    return "not opened in the default browser: " + request.address + " (the form sends it with " +
           request.method + ", the browser would get a GET without the form's data)";
}

}  // namespace vemmel::detail
