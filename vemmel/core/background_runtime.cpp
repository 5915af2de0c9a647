#include "background_runtime.h"

#include <cstdio>
#include <exception>
#include <thread>

namespace vemmel::detail {

void BackgroundRuntime::spawn(std::function<void()> task) {
    std::thread([task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "background task failed: %s\n", error.what());
        }
    }).detach();
}

}  // namespace vemmel::detail
