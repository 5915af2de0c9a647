#pragma once

#include <chrono>
#include <thread>

namespace vemmel {

// What the shell's background work asks of the platform: to know that work
// is pending, and to sleep. The real platform has nothing to learn and
// sleeps for real; a test platform counts tasks (its loop may end when idle)
// and keeps a virtual clock.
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

  protected:
    virtual void background_task_started_impl() {}
    virtual void background_task_finished_impl() {}
    virtual void sleep_current_thread_impl(std::chrono::nanoseconds duration) {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace vemmel
