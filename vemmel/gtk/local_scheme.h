#pragma once

#include <webkit2/webkit2.h>

namespace vemmel::gtk {

class GtkBackend;

// Serves the local origin's scheme in every web view of the context: each
// request goes to the backend's event sink, on the event-loop thread.
void register_local_scheme(WebKitWebContext* context, GtkBackend& backend);

}  // namespace vemmel::gtk
