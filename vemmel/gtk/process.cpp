// Starting programs without waiting for them.
#include <vector>

#include "boundary.h"
#include "gtk_backend.h"

namespace vemmel::gtk {
namespace {

// Reaps the child so no zombie is left.
void on_child_exited(GPid pid, gint, gpointer) {
    detail::at_boundary(detail::stop_program, "child exit", [&] { g_spawn_close_pid(pid); });
}

}  // namespace

Result<ChildProcess> GtkBackend::start_process_impl(std::string_view program,
                                                    const std::vector<std::string>& arguments) {
    std::vector<std::string> owned;
    owned.emplace_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<gchar*> argv;
    argv.reserve(owned.size() + 1);
    for (auto& text : owned) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    GPid pid = 0;
    Owned<GError> error;
    // An argument vector, searched on PATH, never a shell.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid,
                       receive(error))) {
        return make_error("cannot start " + std::string(program) + ": " + error->message);
    }
    g_child_watch_add(pid, on_child_exited, nullptr);
    return ChildProcess{static_cast<long long>(pid)};
}

}  // namespace vemmel::gtk
