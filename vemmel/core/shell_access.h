#pragma once

#include <memory>

#include "app_state.h"
#include "tray/menu_state.h"
#include "vemmel/app_shell.h"
#include "vemmel/builder.h"
#include "vemmel/menu.h"

namespace vemmel::detail {

// How the core reaches the private state behind the public handles; the
// handles name this their friend and hand nothing out themselves.
struct ShellAccess {
    static AppState& state(const AppShell& app) { return *app.state_; }
    static AppState& state(const WebWindow& window) { return *window.state_; }
    static AppState& state(const Application& app) { return *app.state_; }
    static const std::shared_ptr<MenuItemState>& state(const MenuItem& item) { return item.state_; }
    static const std::shared_ptr<MenuState>& state(const Menu& menu) { return menu.state_; }
};

// The application behind a handle.
inline AppState& state_of(const AppShell& app) {
    return ShellAccess::state(app);
}

}  // namespace vemmel::detail
