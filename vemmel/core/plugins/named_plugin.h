#pragma once

#include <string>

#include "vemmel/plugin.h"

namespace vemmel::plugins {

// A plug-in that so far only takes its place in the registry.
class NamedPlugin : public Plugin {
  public:
    explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }

  private:
    std::string name_;
};

}  // namespace vemmel::plugins
