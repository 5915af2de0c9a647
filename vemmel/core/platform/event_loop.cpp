/*
 * Wraps the platform's loop hooks with stop bookkeeping kept under one mutex. `run_loop` clears
 * the stopped flag, runs the platform loop, and marks the loop stopped only if `request_exit` was
 * called meanwhile; `shut_down` always stops it. Stopping swaps the watch map out and runs each
 * watch after the lock is released, so a watch may call back into the loop without deadlock.
 */
#include "event_loop.h"

namespace vemmel {

void EventLoopBackend::shut_down() {
    // Stop watches run before the platform's own cleanup.
    stop();
    shut_down_impl();
}

int EventLoopBackend::run_loop(std::function<void()> on_ready) {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    const int code = run_loop_impl(std::move(on_ready));
    bool ended = false;
    {
        const std::lock_guard lock(mutex_);
        // Exchanging resets the flag, so the next `run_loop` does not see this exit request.
        ended = std::exchange(exit_requested_, false);
    }
    // A loop that only handed the thread back (the in-memory one, when idle)
    // runs again later.
    if (ended) {
        stop();
    }
    return code;
}

void EventLoopBackend::request_exit(int code) {
    {
        const std::lock_guard lock(mutex_);
        exit_requested_ = true;
    }
    request_exit_impl(code);
}

bool EventLoopBackend::post(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        if (stopped_) {
            return false;
        }
    }
    post_impl(std::move(task));
    return true;
}

std::uint64_t EventLoopBackend::watch_stop(std::function<void()> on_stop) {
    {
        const std::lock_guard lock(mutex_);
        if (!stopped_) {
            const auto watch = next_watch_++;
            stop_watches_.emplace(watch, std::move(on_stop));
            return watch;
        }
    }
    // Runs outside the lock and answers 0, a number no registered watch gets, since numbering
    // starts at 1.
    on_stop();
    return 0;
}

void EventLoopBackend::forget_stop_watch(std::uint64_t watch) {
    const std::lock_guard lock(mutex_);
    stop_watches_.erase(watch);
}

void EventLoopBackend::stop() {
    std::map<std::uint64_t, std::function<void()>> watches;
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        watches.swap(stop_watches_);
    }
    for (auto& [watch, on_stop] : watches) {
        on_stop();
    }
}

}  // namespace vemmel
