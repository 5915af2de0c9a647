#pragma once

#include <functional>
#include <future>
#include <memory>

#include "../backend.h"

namespace vemmel::detail {

// Runs the function on the event-loop thread and waits for its answer: at
// once when called there.
template <class T>
T call_on_loop(Backend& backend, std::function<T()> function) {
    if (backend.is_loop_thread()) {
        return function();
    }
    auto answer = std::make_shared<std::promise<T>>();
    auto answered = answer->get_future();
    backend.post([answer, function = std::move(function)] { answer->set_value(function()); });
    return answered.get();
}

}  // namespace vemmel::detail
