#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>

#include "backend.h"
#include "vemmel/page_command.h"

namespace vemmel::detail {

// The frames' words about the new windows they are about to ask for, per
// window, until the engine's request takes one or the window's document
// goes. Only the latest few are kept: a word that no request followed (the
// page stopped its click, the target named a frame after all) drops out.
// Used on the event-loop thread only.
class NewWindowIntents {
  public:
    static constexpr std::size_t kept_per_window = 16;

    void add(WindowId window, NewWindowIntent intent);
    // The latest word that matches the request, taken out: the same address,
    // or for a form the same address up to its query. Nothing when no frame
    // said it would ask.
    std::optional<NewWindowIntent> take(WindowId window, const NewWindowRequest& request);
    void forget(WindowId window);

  private:
    std::map<WindowId, std::deque<NewWindowIntent>> intents_;
};

// What the engine's request amounts to: the shell plug-in's open of its
// address, sent by the page that asked for it, so that it passes the same
// access check and address check as the shell script's link click.
PageMessage new_window_open(const NewWindowRequest& request, CallingPage requester);

}  // namespace vemmel::detail
