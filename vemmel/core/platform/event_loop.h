#pragma once

#include <functional>
#include <utility>

#include "vemmel/result.h"

namespace vemmel {

// The platform's event loop.
//
// Threads: `initialize`, `run_loop` and `shut_down` run on one thread, which
// `run_loop` makes the event-loop thread. Every callback of every platform
// interface runs there, in the order the platform received its events.
// `post` and `is_loop_thread` are callable from any thread; posted tasks run
// in the order they were posted.
class EventLoopBackend {
  public:
    virtual ~EventLoopBackend() = default;

    // Connects to the platform (the display) before anything else.
    Status initialize() { return initialize_impl(); }
    // Cleans up after the loop has ended, before the process exits.
    void shut_down() { shut_down_impl(); }
    // Runs the loop on the calling thread. `on_ready` runs once inside the
    // loop before anything else. Answers the code given to `request_exit`.
    int run_loop(std::function<void()> on_ready) { return run_loop_impl(std::move(on_ready)); }
    // Ends the loop with this code after the current callback returns.
    void request_exit(int code) { request_exit_impl(code); }
    // Runs the task on the event-loop thread.
    void post(std::function<void()> task) { post_impl(std::move(task)); }
    bool is_loop_thread() const { return is_loop_thread_impl(); }

  protected:
    virtual Status initialize_impl() = 0;
    virtual void shut_down_impl() = 0;
    virtual int run_loop_impl(std::function<void()> on_ready) = 0;
    virtual void request_exit_impl(int code) = 0;
    virtual void post_impl(std::function<void()> task) = 0;
    virtual bool is_loop_thread_impl() const = 0;
};

}  // namespace vemmel
