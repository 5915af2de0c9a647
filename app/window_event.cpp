#include "window_event.h"

namespace velstrand {

void on_window_event(const vemmel::WebWindow& window, vemmel::WindowEvent& event) {
    (void)window;
    (void)event;
}

}  // namespace velstrand
