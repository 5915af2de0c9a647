#include "window_event.h"

#include "tray.h"
#include "vemmel/dialogs.h"
#include "vemmel/fatal.h"

namespace velstrand {

void on_window_event(const vemmel::WebWindow& window, vemmel::WindowEvent& event) {
    auto* close = std::get_if<vemmel::CloseRequest>(&event);
    if (close == nullptr) {
        return;
    }
    const auto app = window.app();
    const auto main = vemmel::expect_present(app.get_window("main"), "window main");
    const auto dialogs = vemmel::expect_present(vemmel::dialog_service(app), "dialog service");
    auto dialog = dialogs.message("确认要关闭该游戏吗?");
    dialog.title("请确认").ok_label("关闭游戏").cancel_label("最小化到系统托盘");
    if (dialog.blocking_show()) {
        return;
    }
    close->prevent_close();
    // The close stays refused even if the window cannot be hidden. A hidden
    // window comes back through the tray icon only, so without a tray that
    // shows it the window goes to the task bar instead.
    (void)(tray_shows_icon(app) ? main.hide() : main.minimize());
}

}  // namespace velstrand
