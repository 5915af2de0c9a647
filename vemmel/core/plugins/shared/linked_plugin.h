#pragma once

#include <memory>
#include <string_view>

#include "app_state.h"
#include "shell_access.h"
#include "vemmel/page_command.h"
#include "vemmel/plugin.h"
#include "vemmel/result.h"

namespace vemmel::plugins {

// The answer of a plug-in whose application has ended, or that was never
// set up.
inline constexpr std::string_view not_set_up_error = "the plug-in is not set up";

// A plug-in's link to the application it belongs to. It does not keep the
// application alive.
class AppLink {
  public:
    AppLink() = default;
    explicit AppLink(std::weak_ptr<detail::AppState> app) : app_(std::move(app)) {}

    // The application, held while the answer is; `not_set_up_error` before
    // set-up and once the application has ended.
    Result<std::shared_ptr<detail::AppState>> get() const {
        auto app = app_.lock();
        if (!app) {
            return make_error(std::string(not_set_up_error));
        }
        return app;
    }

  private:
    std::weak_ptr<detail::AppState> app_;
};

// Every plug-in of the shell reaches its application through this base. A
// registered plug-in is linked by its set-up; a built-in one by the
// application that makes it.
class LinkedPlugin : public Plugin {
  public:
    explicit LinkedPlugin(AppLink app = {}) : app_(std::move(app)) {}

    Status setup(AppShell& app) override {
        app_ = AppLink(detail::state_of(app).weak_from_this());
        return success();
    }

    // The application for the length of a call.
    Result<std::shared_ptr<detail::AppState>> application() const { return app_.get(); }
    // The window of the page that made the call.
    Result<WebWindow> calling_window(const PageCommandCall& call) const {
        const auto app = application();
        if (!app.ok()) {
            return app.error();
        }
        auto window = (*app)->find_window(call.page().window_label);
        if (!window) {
            return make_error("the calling window is gone");
        }
        return std::move(*window);
    }
    // The link itself, for a callback that may run after the plug-in is gone.
    const AppLink& link() const { return app_; }

  private:
    AppLink app_;
};

}  // namespace vemmel::plugins
