#pragma once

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
};

}  // namespace vemmel
