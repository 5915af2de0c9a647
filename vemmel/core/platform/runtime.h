#pragma once

#include <chrono>
#include <thread>

#include "vemmel/menu.h"
#include "vemmel/result.h"

namespace vemmel {

// What the shell asks of the platform that a real platform answers without
// work: to know that background work is pending, to sleep, and to hear of
// menus made. A test platform counts tasks (its loop may end when idle),
// keeps a virtual clock and may refuse a menu.
//
// Threads: every call may come from any thread, a task's `finished` from the
// thread that ran it, after its `started`.
class RuntimeBackend {
  public:
    virtual ~RuntimeBackend() = default;

    void background_task_started() { background_task_started_impl(); }
    void background_task_finished() { background_task_finished_impl(); }
    // Blocks the calling thread.
    void sleep_current_thread(std::chrono::nanoseconds duration) {
        sleep_current_thread_impl(duration);
    }

    // Menu items and menus are portable data that a platform renders when a
    // tray icon shows them; these say one has been made, and may refuse it.
    Status menu_item_made(const MenuItemData& item) { return menu_item_made_impl(item); }
    Status menu_made(const MenuData& menu) { return menu_made_impl(menu); }

  protected:
    virtual void background_task_started_impl() {}
    virtual void background_task_finished_impl() {}
    virtual void sleep_current_thread_impl(std::chrono::nanoseconds duration) {
        std::this_thread::sleep_for(duration);
    }
    virtual Status menu_item_made_impl(const MenuItemData&) { return success(); }
    virtual Status menu_made_impl(const MenuData&) { return success(); }
};

}  // namespace vemmel
