/*
 * Tests what happens to work handed to an event loop that stops. A caller blocked in
 * detail::call_on_loop must end with an error rather than wait forever, and a stopped
 * MemoryBackend refuses posts until it runs again. LoopThatRunsNothing keeps each posted task
 * without ever running it, and a latch tells the test that the waiting thread has posted before
 * the loop is run and stops. The last test shows that a dialog shown after the application has
 * stopped returns false without reaching the backend.
 */
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <latch>
#include <thread>

#include "on_loop.h"
#include "testing/memory_backend.h"
#include "vemmel/builder.h"
#include "vemmel/dialogs.h"
#include "vemmel/plugins.h"

namespace vemmel {
namespace {

using testing::MemoryBackend;

// A loop that keeps what is posted to it and runs none of it: a loop that
// stops while work waits in its queue.
class LoopThatRunsNothing : public EventLoopBackend {
  public:
    // Opened by the first post, so the test can wait until the other thread's work is queued.
    std::latch posted{1};
    std::size_t queued() const { return queue_.size(); }

  private:
    Status initialize_impl() override { return success(); }
    void shut_down_impl() override {}
    // Calls on_ready and returns at once, leaving queue_ undrained.
    int run_loop_impl(std::function<void()> on_ready) override {
        on_ready();
        return 0;
    }
    void request_exit_impl(int) override {}
    void post_impl(std::function<void()> task) override {
        queue_.push_back(std::move(task));
        posted.count_down();
    }
    // Reports that no thread is the loop thread.
    bool is_loop_thread_impl() const override { return false; }

    std::deque<std::function<void()>> queue_;
};

// The async thread posts through call_on_loop and blocks. Once the latch shows the post has
// happened, the loop runs and stops, and the waiting call ends with the stopped-loop error. The
// work never ran and is still the one item in the queue.
TEST(LoopWaits, EndWithAnErrorWhenTheLoopStopsBeforeTheirWorkRan) {
    LoopThatRunsNothing loop;
    bool ran = false;
    std::future<Status> answered = std::async(std::launch::async, [&] {
        return detail::call_on_loop<Status>(loop, [&] {
            ran = true;
            return success();
        });
    });
    loop.posted.wait();
    (void)loop.run_loop([&] { loop.request_exit(0); });
    const Status answer = answered.get();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "the event loop has stopped");
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop.queued(), 1u);
}

// Once run_loop has returned 4, post answers false, and call_on_loop from another thread ends at
// once with the stopped-loop error. A second run accepts posts again, runs them, and ends with
// idle_exit_code.
TEST(LoopWaits, AfterTheLoopStoppedEndAtOnceAndPostsAreRefused) {
    MemoryBackend backend;
    EXPECT_EQ(backend.run_loop([&] { backend.request_exit(4); }), 4);
    bool ran = false;
    EXPECT_FALSE(backend.post([&] { ran = true; }));
    const Result<int> answer =
        std::async(std::launch::async, [&] {
            return detail::call_on_loop<Result<int>>(backend, [] { return Result<int>(1); });
        }).get();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "the event loop has stopped");
    // Run again, the loop takes work once more.
    EXPECT_EQ(backend.run_loop([&] { EXPECT_TRUE(backend.post([&] { ran = true; })); }),
              MemoryBackend::idle_exit_code);
    EXPECT_TRUE(ran);
}

// A loop that ended by going idle, rather than by request_exit, still accepts a post, and the next
// run executes it.
TEST(LoopWaits, ALoopThatIsOnlyIdleStillTakesWork) {
    MemoryBackend backend;
    EXPECT_EQ(backend.run_loop([] {}), MemoryBackend::idle_exit_code);
    bool ran = false;
    EXPECT_TRUE(backend.post([&] { ran = true; }));
    (void)backend.run_loop([] {});
    EXPECT_TRUE(ran);
}

// Setup exits at once, so run returns 0 before any dialog is shown. A message shown afterwards
// from another thread counts as closed (false), even though the backend has a true answer queued,
// and the backend never saw a show call.
TEST(LoopWaits, AMessageDialogShownAfterTheLoopStoppedCountsAsClosed) {
    auto backend = std::make_shared<MemoryBackend>();
    backend->answer_dialogs({true});
    Builder builder;
    builder.backend(backend).plugin(plugins::dialog()).setup([](AppShell& app) {
        app.exit(0);
        return success();
    });
    ShellContext context;
    context.product.name = "Velstrand";
    auto app = std::move(builder).build(std::move(context));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app->run(), 0);
    // The shell handle is captured by value into the async task, so the task does not reach back
    // into the application object.
    const bool chosen = std::async(std::launch::async, [shell = app->handle()] {
                            return dialog_service(shell)->message("m").blocking_show();
                        }).get();
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(backend->was_called("show_message_dialog Velstrand"));
}

}  // namespace
}  // namespace vemmel
