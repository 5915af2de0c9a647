/*
 * A new GTK backend on each call, shared by whoever takes it.
 */
#include "gtk_backend.h"
#include "vemmel/builder.h"

namespace vemmel {

std::shared_ptr<Backend> default_backend() {
    return std::make_shared<gtk::GtkBackend>();
}

}  // namespace vemmel
