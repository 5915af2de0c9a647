#pragma once

#include <functional>

namespace vemmel::detail {

// The shell's background runtime. A task may block for as long as it likes
// (a dialog waiting for its answer), so each runs on a thread of its own and
// nothing limits how many run at once.
class BackgroundRuntime {
  public:
    void spawn(std::function<void()> task);
};

}  // namespace vemmel::detail
