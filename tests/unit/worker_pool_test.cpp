#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include "testing/memory_backend.h"
#include "vemmel/builder.h"

namespace vemmel::detail {
namespace {

TEST(WorkerPool, RunsMoreTasksThanItHasThreads) {
    WorkerPool pool(2);
    constexpr int tasks = 10;
    std::latch ran(tasks);
    for (int i = 0; i < tasks; ++i) {
        ASSERT_TRUE(pool.submit([&] { ran.count_down(); }).ok());
    }
    ran.wait();
}

TEST(WorkerPool, ShutDownWaitsForTheRunningTaskAndTheQueuedOnes) {
    WorkerPool pool(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::latch started(1);
    std::atomic<bool> blocked_done = false;
    std::atomic<bool> queued_done = false;
    ASSERT_TRUE(pool.submit([&] {
                        started.count_down();
                        released.wait();
                        blocked_done = true;
                    })
                    .ok());
    ASSERT_TRUE(pool.submit([&] { queued_done = true; }).ok());
    started.wait();
    std::thread releaser([&] { release.set_value(); });
    pool.shut_down();
    EXPECT_TRUE(blocked_done);
    EXPECT_TRUE(queued_done);
    releaser.join();
}

// A person's answer to the tasks that wait on them; giving it twice is
// harmless, and it is given at the latest when the test leaves, so the pool
// can be joined.
struct PersonAnswer {
    std::atomic<bool> given = false;
    ~PersonAnswer() { give(); }
    void give() {
        given = true;
        given.notify_all();
    }
    void wait() const { given.wait(false); }
};

TEST(WorkerPool, TasksThatWaitOnAPersonEachGetAThreadAndShortTasksRunMeanwhile) {
    constexpr int people = 5;
    std::latch waiting(people);
    std::atomic<int> finished = 0;
    std::promise<void> short_task_ran;
    WorkerPool pool(2);
    PersonAnswer answer;
    for (int i = 0; i < people; ++i) {
        ASSERT_TRUE(pool.submit([&] {
                            WorkerPool::task_waits_on_a_person();
                            waiting.count_down();
                            answer.wait();
                            ++finished;
                        })
                        .ok());
    }
    ASSERT_TRUE(pool.submit([&] { short_task_ran.set_value(); }).ok());
    // Only a hang takes this long.
    ASSERT_EQ(short_task_ran.get_future().wait_for(std::chrono::seconds(30)),
              std::future_status::ready);
    // Tasks start in order, so every person's task has a thread by now.
    waiting.wait();
    EXPECT_EQ(finished, 0);
    answer.give();
    pool.shut_down();
    EXPECT_EQ(finished, people);
}

TEST(WorkerPool, RefusesTasksAfterShutDown) {
    WorkerPool pool(2);
    pool.shut_down();
    bool ran = false;
    const Status queued = pool.submit([&] { ran = true; });
    ASSERT_FALSE(queued.ok());
    EXPECT_EQ(queued.error().text, "the background runtime has shut down");
    pool.shut_down();
    EXPECT_FALSE(ran);
}

TEST(WorkerPool, MayGoFromOneOfItsOwnTasks) {
    auto pool = std::make_shared<WorkerPool>(1);
    std::promise<void> go;
    std::promise<void> ended;
    ASSERT_TRUE(pool->submit([owned = pool, go_ahead = go.get_future().share(), &ended]() mutable {
                        go_ahead.wait();
                        owned.reset();
                        ended.set_value();
                    })
                    .ok());
    pool.reset();
    go.set_value();
    ended.get_future().wait();
}

TEST(WorkerPool, BackgroundTasksOfAnEndedApplicationAreRefused) {
    Builder builder;
    builder.backend(std::make_shared<testing::MemoryBackend>());
    auto app = std::move(builder).build(ShellContext{});
    ASSERT_TRUE(app.ok());
    (void)app->run();
    EXPECT_FALSE(app->handle().spawn([] {}).ok());
}

}  // namespace
}  // namespace vemmel::detail
