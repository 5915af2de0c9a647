#include "setup.h"

#include "vemmel/fatal.h"

namespace velstrand {

vemmel::Status setup_app(vemmel::AppShell& app) {
    const auto window = vemmel::expect_present(app.get_window("main"), "window main");
    (void)window.show();
    return vemmel::success();
}

}  // namespace velstrand
