#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

class AppShell;
class PageCommandCall;

// A named extension of the shell. The shell initialises each registered
// plug-in when it builds the application, on the start-up thread.
class Plugin {
  public:
    virtual ~Plugin() = default;

    virtual std::string_view name() const = 0;

    // Called once, before the plug-in is added to the running application.
    virtual Status setup(AppShell& app) {
        (void)app;
        return success();
    }

    // A page command addressed to this plug-in that passed the access check;
    // `command` is the part after "|". Answers true when it has taken the
    // call (and answers it, now or later); false leaves it unanswered.
    virtual bool handle_command(std::string_view command, PageCommandCall& call) {
        (void)command;
        (void)call;
        return false;
    }

    // The window's top document is gone: another replaced it (a navigation
    // to any address, a reload) or the window closed. What the plug-in holds
    // for that window's pages goes with it. On the event-loop thread.
    virtual void on_page_gone(std::uint64_t window) { (void)window; }
};

}  // namespace vemmel
