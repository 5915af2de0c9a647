#pragma once

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/event_loop.h"
#include "vemmel/result.h"

namespace vemmel::detail {

inline constexpr const char* loop_stopped_text = "the event loop has stopped";

// An answer that a thread waits for from the event loop: the first answer
// given counts, later ones are ignored.
template <class T>
class LoopAnswer {
  public:
    std::future<T> future() { return promise_.get_future(); }
    void give(T value) {
        const std::lock_guard lock(mutex_);
        if (!given_) {
            given_ = true;
            promise_.set_value(std::move(value));
        }
    }
    bool given() const {
        const std::lock_guard lock(mutex_);
        return given_;
    }

  private:
    mutable std::mutex mutex_;
    bool given_ = false;
    std::promise<T> promise_;
};

// Starts work on the event-loop thread and waits for the answer it gives
// through its callback. When the loop stops first the wait ends with
// what `stopped` answers, and work that had not started yet never starts: the caller has
// gone on by then. Not for the loop thread itself, which would wait on itself.
template <class T>
T wait_on_loop(EventLoopBackend& loop, std::function<void(std::function<void(T)>)> start,
               std::function<T()> stopped) {
    auto answer = std::make_shared<LoopAnswer<T>>();
    auto answered = answer->future();
    const auto watch =
        loop.watch_stop([answer, stopped = std::move(stopped)] { answer->give(stopped()); });
    (void)loop.post([answer, start = std::move(start)] {
        if (!answer->given()) {
            start([answer](T value) { answer->give(std::move(value)); });
        }
    });
    T value = answered.get();
    loop.forget_stop_watch(watch);
    return value;
}

// Runs the function on the event-loop thread and waits for its answer: at
// once when called there; an error when the loop has stopped before it ran.
template <class T>
T call_on_loop(EventLoopBackend& loop, std::function<T()> function) {
    if (loop.is_loop_thread()) {
        return function();
    }
    return wait_on_loop<T>(
        loop, [function = std::move(function)](const auto& answer) { answer(function()); },
        [] { return T(make_error(loop_stopped_text)); });
}

}  // namespace vemmel::detail
