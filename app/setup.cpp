#include "setup.h"

#include "tray.h"
#include "vemmel/fatal.h"
#include "vemmel/positioner.h"

namespace velstrand {

vemmel::Status setup_app(vemmel::AppShell& app) {
    {
        const auto window = vemmel::expect_present(app.get_window("main"), "window main");
        // Where centring fails the window shows where the platform put it.
        (void)vemmel::move_window(window, vemmel::WindowPlacement::Center);
        (void)window.show();
    }
    return create_tray(app);
}

}  // namespace velstrand
