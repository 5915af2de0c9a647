#pragma once

#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

class AppShell;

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
};

}  // namespace vemmel
