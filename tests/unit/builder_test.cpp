#include "vemmel/builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/memory_backend.h"

namespace vemmel {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class TaggedPlugin : public Plugin {
  public:
    TaggedPlugin(std::string name, std::string tag, Status setup_result = success())
        : name_(std::move(name)), tag_(std::move(tag)), setup_result_(std::move(setup_result)) {}
    std::string_view name() const override { return name_; }
    Status setup(AppShell&) override { return setup_result_; }
    const std::string& tag() const { return tag_; }

  private:
    std::string name_;
    std::string tag_;
    Status setup_result_;
};

ShellContext context_with_windows(std::initializer_list<std::string> labels) {
    ShellContext context;
    for (const auto& label : labels) {
        WindowDefinition window;
        window.label = label;
        window.url = WindowUrl::from_text("https://game.example/");
        window.visible = false;
        context.config.windows.push_back(window);
    }
    return context;
}

TEST(Builder, KeepsPluginsInRegistrationOrderAndMovesAReRegisteredNameToTheEnd) {
    Builder builder;
    builder.plugin(std::make_unique<TaggedPlugin>("a", "first a"));
    builder.plugin(std::make_unique<TaggedPlugin>("b", "b"));
    builder.plugin(std::make_unique<TaggedPlugin>("c", "c"));
    EXPECT_THAT(builder.plugin_names(), ElementsAre("a", "b", "c"));

    builder.plugin(std::make_unique<TaggedPlugin>("a", "second a"));
    EXPECT_THAT(builder.plugin_names(), ElementsAre("b", "c", "a"));
}

TEST(Builder, CreatesWindowsInListOrderBeforeSetUpAndRunsSetUpOnce) {
    auto backend = std::make_shared<testing::MemoryBackend>();
    int setup_calls = 0;
    std::vector<std::string> seen_at_setup;
    Builder builder;
    builder.backend(backend).setup([&](AppShell& app) {
        ++setup_calls;
        for (const auto* label : {"first", "second"}) {
            if (auto window = app.get_window(label)) {
                seen_at_setup.push_back(window->label() +
                                        (*window->is_visible() ? " shown" : " hidden"));
            }
        }
        return success();
    });
    auto app = std::move(builder).build(context_with_windows({"first", "second"}));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app->run(), testing::MemoryBackend::idle_exit_code);

    EXPECT_EQ(setup_calls, 1);
    EXPECT_THAT(seen_at_setup, ElementsAre("first hidden", "second hidden"));
    EXPECT_THAT(backend->operations(),
                ElementsAre("initialize", "run_loop", "create_window first", "create_window second",
                            "is_visible first", "is_visible second"));
}

TEST(Builder, InitialisesPluginsWhenBuildingAndReportsAFailedOne) {
    Builder builder;
    builder.backend(std::make_shared<testing::MemoryBackend>());
    builder.plugin(std::make_unique<TaggedPlugin>("ok", "ok"));
    builder.plugin(std::make_unique<TaggedPlugin>("broken", "broken", make_error("no bus")));
    auto built = std::move(builder).build(ShellContext{});
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().text, "plugin broken failed to initialize: no bus");
}

TEST(Builder, RunAnswersTheBuildErrorWithoutStartingTheLoop) {
    auto backend = std::make_shared<testing::MemoryBackend>();
    Builder builder;
    builder.backend(backend).plugin(
        std::make_unique<TaggedPlugin>("broken", "broken", make_error("no bus")));
    auto status = std::move(builder).run(ShellContext{});
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(backend->was_called("run_loop"));
}

TEST(Application, RegistersPluginsAtRunTimeOnlyWhenTheirSetUpSucceeds) {
    Builder builder;
    builder.backend(std::make_shared<testing::MemoryBackend>());
    builder.plugin(std::make_unique<TaggedPlugin>("first", "first"));
    auto app = std::move(builder).build(ShellContext{});
    ASSERT_TRUE(app.ok());
    auto shell = app->handle();

    EXPECT_TRUE(shell.register_plugin(std::make_unique<TaggedPlugin>("late", "late")).ok());
    auto refused = shell.register_plugin(
        std::make_unique<TaggedPlugin>("grabby", "grabby", make_error("key taken")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "key taken");
    EXPECT_THAT(shell.plugin_names(), ElementsAre("first", "late"));
}

TEST(Application, EndsTheLoopWithTheRequestedCode) {
    auto backend = std::make_shared<testing::MemoryBackend>();
    Builder builder;
    builder.backend(backend).setup([](AppShell& app) {
        app.exit(7);
        app.exit(3);  // only the first request counts
        return success();
    });
    auto app = std::move(builder).build(context_with_windows({"main"}));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app->run(), 7);
}

TEST(Application, ClosesAWindowUnlessAHandlerVetoesAndEndsWhenNoneIsLeft) {
    auto backend = std::make_shared<testing::MemoryBackend>();
    bool veto = true;
    std::vector<std::string> events;
    Builder builder;
    builder.backend(backend)
        .on_window_event([&](const WebWindow& window, WindowEvent& event) {
            if (auto* close = std::get_if<CloseRequest>(&event)) {
                events.push_back("close " + window.label());
                if (veto) {
                    close->prevent_close();
                }
            } else if (std::holds_alternative<WindowDestroyed>(event)) {
                events.push_back("destroyed " + window.label());
            }
        })
        .setup([&](AppShell&) {
            backend->post([&] {
                EXPECT_TRUE(backend->request_close("main"));
                EXPECT_TRUE(backend->has_window("main"));
                veto = false;
                EXPECT_FALSE(backend->request_close("main"));
                EXPECT_FALSE(backend->has_window("main"));
            });
            return success();
        });
    auto app = std::move(builder).build(context_with_windows({"main"}));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app->run(), 0);
    EXPECT_THAT(events, ElementsAre("close main", "close main", "destroyed main"));
}

TEST(ApplicationDeathTest, AWindowThatCannotBeCreatedStopsBeforeSetUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto backend = std::make_shared<testing::MemoryBackend>();
    backend->fail("create_window");
    Builder builder;
    builder.backend(backend).setup([](AppShell&) {
        std::fputs("set-up ran\n", stderr);
        return success();
    });
    auto app = std::move(builder).build(context_with_windows({"main"}));
    ASSERT_TRUE(app.ok());
    EXPECT_EXIT(app->run(), ::testing::ExitedWithCode(101),
                AllOf(HasSubstr("Failed to setup app: injected failure: create_window"),
                      Not(HasSubstr("set-up ran"))));
}

TEST(ApplicationDeathTest, AFailedSetUpHandlerStopsWithItsText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Builder builder;
    builder.backend(std::make_shared<testing::MemoryBackend>()).setup([](AppShell&) {
        return Status(make_error("no menu"));
    });
    auto app = std::move(builder).build(context_with_windows({"main"}));
    ASSERT_TRUE(app.ok());
    EXPECT_EXIT(app->run(), ::testing::ExitedWithCode(101),
                HasSubstr("Failed to setup app: error encountered during setup hook: no menu\n"));
}

}  // namespace
}  // namespace vemmel
