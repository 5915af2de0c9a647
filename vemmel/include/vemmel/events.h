#pragma once

#include <string>
#include <variant>

namespace vemmel {

// A request to close a window. A handler that vetoes it keeps the window open.
class CloseRequest {
  public:
    void prevent_close() { vetoed_ = true; }
    bool is_vetoed() const { return vetoed_; }

  private:
    bool vetoed_ = false;
};

struct WindowDestroyed {};
struct WindowFocusChanged {
    bool focused = false;
};
struct WindowMoved {
    int x = 0;
    int y = 0;
};
struct WindowResized {
    int width = 0;
    int height = 0;
};

using WindowEvent =
    std::variant<CloseRequest, WindowDestroyed, WindowFocusChanged, WindowMoved, WindowResized>;

struct PageLoadInfo {
    enum class Phase { Started, Finished };
    std::string url;
    Phase phase = Phase::Started;
};

}  // namespace vemmel
