#pragma once

#include <memory>
#include <string>

// Owns an X selection on a display of its own connection while it lives.
class XSelectionOwner {
  public:
    XSelectionOwner(const std::string& display, const std::string& selection);
    ~XSelectionOwner();
    XSelectionOwner(const XSelectionOwner&) = delete;
    XSelectionOwner& operator=(const XSelectionOwner&) = delete;
    bool owns() const;

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
