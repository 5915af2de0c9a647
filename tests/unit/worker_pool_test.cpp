#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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
