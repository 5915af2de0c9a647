/*
 * Holds the pool's thread accounting. submit queues a task and starts a thread when idle threads
 * are fewer than queued tasks and counted threads are under the limit. A task that calls
 * task_waits_on_a_person takes its thread out of the count, which may start another thread. When
 * that task finishes, its thread either counts again or records itself as ended, for a later start
 * to join. shut_down closes the queue, wakes every thread and joins them.
 */
#include "worker_pool.h"

#include <algorithm>
#include <utility>

#include "boundary.h"

namespace vemmel::detail {

WorkerPool::WorkerPool(std::size_t max_threads) : shared_(std::make_shared<Shared>(max_threads)) {}

WorkerPool::~WorkerPool() {
    shut_down();
}

Status WorkerPool::submit(std::function<void()> task) {
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->closed) {
            return make_error("the background runtime has shut down");
        }
        shared_->tasks.push_back(std::move(task));
        start_thread_if_needed(shared_);
    }
    // The notification comes after the lock is released, so the woken thread does not block on it
    // straight away.
    shared_->work_ready.notify_one();
    return success();
}

void WorkerPool::shut_down() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        threads.swap(shared_->threads);
        // These threads are in the swapped-out list and get joined below, and once the pool is
        // closed no thread start joins anything.
        shared_->ended.clear();
    }
    shared_->work_ready.notify_all();
    for (auto& thread : threads) {
        // A thread cannot join itself: it is detached and keeps Shared alive through its own copy
        // of the shared_ptr.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void WorkerPool::task_waits_on_a_person() {
    auto& self = calling_thread();
    if (self.shared == nullptr || !self.counted) {
        return;
    }
    const auto& shared = *self.shared;
    const std::lock_guard lock(shared->mutex);
    self.counted = false;
    --shared->counted;
    start_thread_if_needed(shared);
}

WorkerPool::PoolThread& WorkerPool::calling_thread() {
    thread_local PoolThread self;
    return self;
}

void WorkerPool::start_thread_if_needed(const std::shared_ptr<Shared>& shared) {
    // With 2 idle threads and 3 queued tasks, one thread starts; with 3 idle threads, none does.
    if (shared->closed || shared->idle >= shared->tasks.size() ||
        shared->counted >= shared->max_threads) {
        return;
    }
    // Threads that ended have returned or are about to: joining them is short.
    for (const auto id : shared->ended) {
        const auto ended = std::ranges::find_if(
            shared->threads, [id](const std::thread& thread) { return thread.get_id() == id; });
        ended->join();
        shared->threads.erase(ended);
    }
    shared->ended.clear();
    shared->threads.emplace_back([shared] { work(shared); });
    ++shared->counted;
}

void WorkerPool::work(const std::shared_ptr<Shared>& shared) {
    auto& self = calling_thread();
    // The pointer refers to the lambda's captured shared_ptr, which lives as long as this thread
    // runs.
    self = {&shared, true};
    std::unique_lock lock(shared->mutex);
    while (true) {
        ++shared->idle;
        shared->work_ready.wait(lock, [&] { return shared->closed || !shared->tasks.empty(); });
        --shared->idle;
        // The wait returns with an empty queue only when the pool is closed, so threads leave only
        // once closed and drained.
        if (shared->tasks.empty()) {
            return;
        }
        auto task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        lock.unlock();
        at_boundary(stop_program, "background task", task);
        task = nullptr;
        lock.lock();
        if (self.counted) {
            continue;
        }
        // Back from a wait on a person: a thread within the limit again, or
        // one too many. Either way the threads within the limit drain the
        // queue, at the shutdown too.
        if (shared->counted < shared->max_threads) {
            self.counted = true;
            ++shared->counted;
        } else {
            shared->ended.push_back(std::this_thread::get_id());
            return;
        }
    }
}

}  // namespace vemmel::detail
