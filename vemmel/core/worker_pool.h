#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vemmel/result.h"

namespace vemmel::detail {

// The shell's background runtime: a few threads that run queued tasks in
// the order they came. A task may block (a dialog waiting for its answer);
// the tasks after it wait for a free thread. Threads start as work needs
// them, up to the limit.
//
// Shutting down stops taking tasks, lets the threads finish the tasks taken
// so far and joins them. A task that waits on the event loop can finish by
// then: waits on a stopped loop end with an error.
class WorkerPool {
  public:
    explicit WorkerPool(std::size_t max_threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the task; an error, and the task dropped, once the pool is
    // shutting down.
    Status submit(std::function<void()> task);
    // Safe to call more than once and from a task of the pool's own, whose
    // thread is then left to end by itself.
    void shut_down();

  private:
    // What the threads share; it outlives the pool for a thread left to end
    // by itself.
    struct Queue {
        std::mutex mutex;
        std::condition_variable work_ready;
        std::deque<std::function<void()>> tasks;
        std::size_t idle = 0;
        bool closed = false;
    };
    static void work(const std::shared_ptr<Queue>& queue);

    std::size_t max_threads_;
    std::shared_ptr<Queue> queue_;
    std::mutex threads_mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace vemmel::detail
