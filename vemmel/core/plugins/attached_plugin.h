#pragma once

#include <memory>
#include <optional>
#include <string>

#include "../app_state.h"
#include "vemmel/plugin.h"

namespace vemmel::plugins {

// A plug-in that reaches the application it was set up in, without keeping
// that application alive.
class AttachedPlugin : public Plugin {
  public:
    explicit AttachedPlugin(std::string name) : name_(std::move(name)) {}

    std::string_view name() const override { return name_; }
    Status setup(AppShell& app) override {
        state_ = app.state().weak_from_this();
        return success();
    }

  protected:
    // The application, or nothing before set-up and once it has ended.
    std::optional<AppShell> app() const {
        auto state = state_.lock();
        if (!state) {
            return std::nullopt;
        }
        return AppShell(std::move(state));
    }

  private:
    std::string name_;
    std::weak_ptr<detail::AppState> state_;
};

// The answer to a call that reached a plug-in outside a running application.
inline constexpr std::string_view not_attached_error = "the plug-in is not set up";

}  // namespace vemmel::plugins
