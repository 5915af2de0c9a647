#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace velstrand::testing {

// A private X server for one test binary, on a display number it picks
// itself. Stopped when the object goes.
class XvfbServer {
  public:
    // Nothing when Xvfb is not installed or does not come up.
    static std::unique_ptr<XvfbServer> start();
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The value for DISPLAY, such as ":99".
    const std::string& display() const { return display_; }

  private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

    pid_t pid_;
    std::string display_;
};

}  // namespace velstrand::testing
