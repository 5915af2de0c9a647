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

// The shell's background runtime: threads that run queued tasks in the order
// they came. At most `max_threads` of them run short tasks; they start as
// work needs them.
//
// A task that waits on a person (a dialog open until it is answered) says so
// with task_waits_on_a_person(). Its thread then stops counting towards the
// limit for the rest of that task, and queued work that found no free thread
// gets a new one, so no number of open dialogs holds up the short tasks. When
// the task is done its thread takes further tasks if the pool is under its
// limit and ends otherwise.
//
// Shutting down stops taking tasks, lets the threads finish the running and
// the queued ones and joins every thread. A task that waits on the event loop
// can finish by then: waits on a stopped loop end with an error.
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

    // Called by a task of a pool: from here on it waits on a person. Nothing
    // on any other thread, or a second time in one task.
    static void task_waits_on_a_person();

  private:
    // What the threads share; it outlives the pool for a thread left to end
    // by itself.
    struct Shared {
        explicit Shared(std::size_t max_threads) : max_threads(max_threads) {}
        std::mutex mutex;
        std::condition_variable work_ready;
        std::deque<std::function<void()>> tasks;
        const std::size_t max_threads;
        // Threads within the limit: idle or on a short task.
        std::size_t counted = 0;
        std::size_t idle = 0;
        bool closed = false;
        std::vector<std::thread> threads;
        // Threads that ended on their own, for the next thread start to join.
        std::vector<std::thread::id> ended;
    };
    // What a thread of a pool knows of itself; nothing on other threads.
    struct PoolThread {
        const std::shared_ptr<Shared>* shared = nullptr;
        bool counted = false;
    };
    static PoolThread& calling_thread();
    // With the mutex held.
    static void start_thread_if_needed(const std::shared_ptr<Shared>& shared);
    static void work(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
};

}  // namespace vemmel::detail
