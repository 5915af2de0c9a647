#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>

#include "backend.h"
#include "vemmel/page_command.h"

namespace vemmel::detail {

// The frames' words about the new windows they are about to ask for, per
// window. The engine decides on the navigation that a word announced in the
// same turn of the page (a form's, a turn later), before any other decision
// of its kind, form or not. So a word lives only until the engine's next
// decision of its kind: a request for a new window takes the latest word for
// its full address, and every other word of that kind goes with it; a
// navigation that found its frame takes none and ends them all. A request
// that no frame announced just before it is nobody's. Only the latest few
// words are kept. Used on the event-loop thread only.
class NewWindowIntents {
  public:
    static constexpr std::size_t kept_per_window = 16;

    void add(WindowId window, NewWindowIntent intent);
    // The latest word for the request's address and kind, if any; every word
    // of its kind is gone afterwards.
    std::optional<NewWindowIntent> take(WindowId window, const NewWindowRequest& request);
    void settle(WindowId window, const FrameNavigation& navigation);
    void forget(WindowId window);

  private:
    std::map<WindowId, std::deque<NewWindowIntent>> intents_;
};

// What the engine's request amounts to: the shell plug-in's open of its
// address, sent by the page that asked for it, so that it passes the same
// access check and address check as the shell script's link click.
PageMessage new_window_open(const NewWindowRequest& request, CallingPage requester);

// Only a GET can be handed to the default browser as the page made it; the
// line that says why another request is not opened.
bool hands_over_whole(const NewWindowRequest& request);
std::string not_handed_over_line(const NewWindowRequest& request);

}  // namespace vemmel::detail
