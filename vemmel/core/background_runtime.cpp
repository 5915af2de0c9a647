/*
 * Runs each task on a detached thread of its own. An exception escaping a task stops the program
 * with its text.
 */
#include "background_runtime.h"
#include "boundary.h"

#include <cstdio>
#include <exception>
#include <thread>

namespace vemmel::detail {

void BackgroundRuntime::spawn(std::function<void()> task) {
    std::thread([task = std::move(task)] {
        at_boundary(stop_program, "background task", task);
    }).detach();
}

}  // namespace vemmel::detail
