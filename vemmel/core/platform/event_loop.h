#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "vemmel/result.h"

namespace vemmel {

// The platform's event loop.
//
// Threads: `initialize`, `run_loop` and `shut_down` run on one thread, which
// `run_loop` makes the event-loop thread. Every callback of every platform
// interface runs there, in the order the platform received its events.
// `post`, `is_loop_thread` and the stop watches are callable from any thread;
// posted tasks run in the order they were posted.
//
// The loop has stopped once `run_loop` returns after `request_exit`, or once
// `shut_down` has run; a later `run_loop` starts it again. A stopped loop
// runs nothing more: a task posted to it is dropped, and whoever waits on the
// loop learns of the stop through a stop watch.
class EventLoopBackend {
  public:
    virtual ~EventLoopBackend() = default;

    // Connects to the platform (the display) before anything else.
    Status initialize() { return initialize_impl(); }
    // Cleans up after the loop has ended, before the process exits.
    void shut_down();
    // Runs the loop on the calling thread. `on_ready` runs once inside the
    // loop before anything else. Answers the code given to `request_exit`.
    int run_loop(std::function<void()> on_ready);
    // Ends the loop with this code after the current callback returns.
    void request_exit(int code);
    // Runs the task on the event-loop thread. Answers false, and drops the
    // task, when the loop has stopped.
    bool post(std::function<void()> task);
    bool is_loop_thread() const { return is_loop_thread_impl(); }

    // Runs `on_stop` once when the loop stops (on the loop thread), or at
    // once when it has stopped already, unless forgotten before. Answers the
    // watch's number, for `forget_stop_watch`.
    std::uint64_t watch_stop(std::function<void()> on_stop);
    void forget_stop_watch(std::uint64_t watch);

  protected:
    virtual Status initialize_impl() = 0;
    virtual void shut_down_impl() = 0;
    virtual int run_loop_impl(std::function<void()> on_ready) = 0;
    virtual void request_exit_impl(int code) = 0;
    virtual void post_impl(std::function<void()> task) = 0;
    virtual bool is_loop_thread_impl() const = 0;

  private:
    void stop();

    std::mutex mutex_;
    bool exit_requested_ = false;
    bool stopped_ = false;
    std::uint64_t next_watch_ = 1;
    std::map<std::uint64_t, std::function<void()>> stop_watches_;
};

}  // namespace vemmel
