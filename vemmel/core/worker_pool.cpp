#include "worker_pool.h"

#include <utility>

#include "boundary.h"

namespace vemmel::detail {

WorkerPool::WorkerPool(std::size_t max_threads)
    : max_threads_(max_threads), queue_(std::make_shared<Queue>()) {}

WorkerPool::~WorkerPool() {
    shut_down();
}

Status WorkerPool::submit(std::function<void()> task) {
    const std::lock_guard threads_lock(threads_mutex_);
    bool start_thread = false;
    {
        const std::lock_guard lock(queue_->mutex);
        if (queue_->closed) {
            return make_error("the background runtime has shut down");
        }
        queue_->tasks.push_back(std::move(task));
        start_thread = queue_->idle < queue_->tasks.size() && threads_.size() < max_threads_;
    }
    queue_->work_ready.notify_one();
    if (start_thread) {
        threads_.emplace_back([queue = queue_] { work(queue); });
    }
    return success();
}

void WorkerPool::shut_down() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard threads_lock(threads_mutex_);
        {
            const std::lock_guard lock(queue_->mutex);
            queue_->closed = true;
        }
        threads.swap(threads_);
    }
    queue_->work_ready.notify_all();
    for (auto& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void WorkerPool::work(const std::shared_ptr<Queue>& queue) {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(queue->mutex);
            ++queue->idle;
            queue->work_ready.wait(lock, [&] { return queue->closed || !queue->tasks.empty(); });
            --queue->idle;
            if (queue->tasks.empty()) {
                return;
            }
            task = std::move(queue->tasks.front());
            queue->tasks.pop_front();
        }
        at_boundary(stop_program, "background task", task);
    }
}

}  // namespace vemmel::detail
