/*
 * Tests the message-dialog service and the backend's dialog calls against an in-memory backend.
 * Each test sets up a Builder with a MemoryBackend, optionally adds the dialog plug-in, and builds
 * with a context whose product name is Velstrand. Where answers matter, it runs the loop so posted
 * work and dialog callbacks fire. Scripted answers are used in the order dialogs are shown, and
 * the backend's record of shown dialogs and operations is inspected afterwards.
 */
#include "vemmel/dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "testing/memory_backend.h"
#include "vemmel/builder.h"
#include "vemmel/plugins.h"

namespace vemmel {
namespace {

using ::testing::ElementsAre;
using testing::MemoryBackend;

// The product name set here is what a message dialog falls back to as its title.
ShellContext product_context() {
    ShellContext context;
    context.product.name = "Velstrand";
    return context;
}

TEST(MessageDialogs, ExistOnlyWithTheDialogPlugin) {
    Builder without;
    without.backend(std::make_shared<MemoryBackend>());
    auto bare = std::move(without).build(product_context());
    ASSERT_TRUE(bare.ok());
    // Without the plug-in, the service lookup gives an empty optional rather than a service.
    EXPECT_FALSE(dialog_service(bare->handle()).has_value());

    Builder with;
    with.backend(std::make_shared<MemoryBackend>()).plugin(plugins::dialog());
    auto app = std::move(with).build(product_context());
    ASSERT_TRUE(app.ok());
    EXPECT_TRUE(dialog_service(app->handle()).has_value());
}

TEST(MessageDialogs, DefaultToTheProductNameAsTitleAndInformationAsKind) {
    Builder builder;
    builder.backend(std::make_shared<MemoryBackend>()).plugin(plugins::dialog());
    auto app = std::move(builder).build(product_context());
    ASSERT_TRUE(app.ok());
    auto dialog = dialog_service(app->handle())->message("text");
    EXPECT_EQ(dialog.request(), (MessageBoxRequest{"text", "Velstrand", MessageKind::Info,
                                                   std::nullopt, std::nullopt}));
    // Each setter returns the same dialog, so the chain rewrites the one request checked next.
    dialog.title("t").kind(MessageKind::Warning).ok_label("yes").cancel_label("no");
    EXPECT_EQ(dialog.request(),
              (MessageBoxRequest{"text", "t", MessageKind::Warning, "yes", "no"}));
}

TEST(MessageDialogs, AnswerOnTheLoopThreadWithTheModalDialogsChoice) {
    auto backend = std::make_shared<MemoryBackend>();
    // Only two answers are scripted for three dialogs; the third finds none left.
    backend->answer_dialogs({true, false});
    std::vector<bool> answers;
    Builder builder;
    builder.backend(backend).plugin(plugins::dialog()).setup([&](AppShell& app) {
        auto dialogs = dialog_service(app);
        answers.push_back(dialogs->message("first").blocking_show());
        answers.push_back(dialogs->message("second").blocking_show());
        answers.push_back(dialogs->message("third").blocking_show());
        return success();
    });
    auto app = std::move(builder).build(product_context());
    ASSERT_TRUE(app.ok());
    (void)app->run();
    // The third has no scripted answer: closed without a choice.
    EXPECT_THAT(answers, ElementsAre(true, false, false));
    EXPECT_EQ(backend->shown_dialogs().size(), 3u);
}

TEST(MessageDialogs, WaitFromAnotherThreadWhileTheLoopShowsTheDialog) {
    auto backend = std::make_shared<MemoryBackend>();
    backend->answer_dialogs({true});
    std::promise<bool> answer;
    const std::shared_future<bool> answered = answer.get_future().share();
    std::thread worker;
    // Keeps the loop turning until the worker has its answer.
    std::function<void()> wait_for_answer = [&] {
        // Polls for 1 ms and re-posts itself, so the loop always has work until the worker's
        // blocking_show has set the promise; once it is set, it stops re-posting.
        if (answered.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            backend->post(wait_for_answer);
        }
    };
    Builder builder;
    builder.backend(backend).plugin(plugins::dialog()).setup([&](AppShell& app) {
        worker = std::thread([&answer, app] {
            answer.set_value(dialog_service(app)->message("m").blocking_show());
        });
        backend->post(wait_for_answer);
        return success();
    });
    auto app = std::move(builder).build(product_context());
    ASSERT_TRUE(app.ok());
    (void)app->run();
    worker.join();
    EXPECT_TRUE(answered.get());
    // The operation name includes the title, which shows the default product-name title reached
    // the backend.
    EXPECT_TRUE(backend->was_called("show_message_dialog Velstrand"));
}

TEST(WindowDialogs, OverAWindowThatIsGoneShowNothingAndAnswerLater) {
    auto backend = std::make_shared<MemoryBackend>();
    backend->answer_dialogs({true});
    std::vector<std::string> answers;
    Builder builder;
    builder.backend(backend).setup([&](AppShell&) -> Status {
        WindowDefinition definition;
        definition.label = "page";
        // The window is created and destroyed at once, leaving an id that names no window.
        VEMMEL_TRY_ASSIGN(const WindowId gone, backend->create_window(definition, WebViewSetup{}));
        VEMMEL_TRY(backend->destroy_window(gone));
        backend->show_message_dialog(
            gone, MessageBoxRequest{"m", "t", MessageKind::Info, std::nullopt, std::nullopt},
            [&](const Result<bool>& ok) { answers.push_back(ok.value() ? "ok" : "no"); });
        backend->show_file_dialog(
            gone, FileDialogRequest{}, [&](const Result<FileDialogAnswer>& answer) {
                answers.push_back(answer.ok() ? "paths" : answer.error().text);
            });
        // Answers never come inside the call that asked.
        EXPECT_TRUE(answers.empty());
        return success();
    });
    auto app = std::move(builder).build(product_context());
    ASSERT_TRUE(app.ok());
    (void)app->run();
    // The message dialog answers false over the missing window, while the file dialog answers with
    // an error whose text is checked here.
    EXPECT_THAT(answers, ElementsAre("no", "window not found"));
    EXPECT_TRUE(backend->shown_dialogs().empty());
    // No backend show_ operation may be recorded, proving that neither dialog was put on screen.
    for (const auto& operation : backend->operations()) {
        EXPECT_FALSE(operation.starts_with("show_")) << operation;
    }
}

}  // namespace
}  // namespace vemmel
