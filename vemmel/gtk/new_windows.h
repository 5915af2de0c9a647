#pragma once

#include "gtk_backend.h"

namespace vemmel::gtk {

// The web view opens no window of its own: each request of the engine for
// one (window.open, a link or form aimed at a window that does not exist) is
// refused and reported to the backend's events, which decide what to open
// instead, with or without a click. window.open answers null. The engine's
// decisions on the page's other navigations are reported too, untouched.
void refuse_new_windows(NativeWindow& native);

}  // namespace vemmel::gtk
