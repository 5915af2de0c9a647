#pragma once

#include <string>

namespace vemmel {

// A call of a page-callable command, owned by whoever handles it.
class PageCommandCall {
  public:
    explicit PageCommandCall(std::string command) : command_(std::move(command)) {}
    const std::string& command() const { return command_; }

  private:
    std::string command_;
};

}  // namespace vemmel
