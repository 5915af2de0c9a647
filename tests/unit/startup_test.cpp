/*
 * Tests the program's start. make_builder registers the plugins, and make_context holds the
 * compiled configuration, product data and icons. run builds the application on the default
 * backend and ends the process. MemoryBackend records each platform call as a text line, which the
 * tests search for order and counts, and it can be told to fail a named call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config.h"
#include "lib.h"
#include "testing/memory_backend.h"

namespace velstrand {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using vemmel::testing::MemoryBackend;

TEST(Run, RegistersTheFourPluginsInOrder) {
    // The names must come in exactly this order.
    EXPECT_THAT(make_builder().plugin_names(),
                ElementsAre("notification", "positioner", "dialog", "shell"));
}

TEST(Run, ShowsWindowMainAtSetUpAfterCreatingItHidden) {
    auto backend = std::make_shared<MemoryBackend>();
    auto builder = make_builder();
    builder.backend(backend);
    auto app = std::move(builder).build(make_context());
    // The streamed message is evaluated only when the assertion fails, so error() is never called
    // on a success, where it would throw.
    ASSERT_TRUE(app.ok()) << app.error().text;
    EXPECT_THAT(app->handle().plugin_names(),
                ElementsAre("notification", "positioner", "dialog", "shell"));
    EXPECT_EQ(app->run(), MemoryBackend::idle_exit_code);

    // The definition keeps the window hidden while the live window ends up visible: it was created
    // hidden and shown during set-up.
    const auto& main = backend->window("main");
    EXPECT_FALSE(main.definition.visible);
    EXPECT_TRUE(main.visible);
    const auto operations = backend->operations();
    const auto created = std::find(operations.begin(), operations.end(), "create_window main");
    const auto shown = std::find(operations.begin(), operations.end(), "show main");
    ASSERT_NE(created, operations.end());
    ASSERT_NE(shown, operations.end());
    EXPECT_LT(created, shown);
    // Shown exactly once, and only after creation.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "show main"), 1);
}

TEST(Context, HoldsTheCompiledConfiguration) {
    const auto context = make_context();
    const auto& config = context.config;
    EXPECT_EQ(config.product_name, "Velstrand");
    EXPECT_EQ(config.version, "1.2.5");
    EXPECT_TRUE(config.identifier.starts_with("vost."));
    EXPECT_TRUE(config.page_global_api);
    EXPECT_FALSE(config.security_policy.has_value());
    EXPECT_EQ(config.frontend_folder, "../src");
    // "true" is one of the two values open_setting_on accepts.
    EXPECT_EQ(config.plugin_settings.at("shell").at("open"), "true");
    ASSERT_EQ(config.windows.size(), 1u);

    const auto& main = config.windows.front();
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url.kind, vemmel::WindowUrl::Kind::External);
    // The external address is game_address applied to the login page path.
    EXPECT_EQ(main.url.to_string(), game_address("/vost/client/login.php"));
    EXPECT_EQ(main.title, "Velstrand");
    EXPECT_EQ(main.width, 600.0);
    EXPECT_EQ(main.height, 430.0);
    EXPECT_FALSE(main.resizable);
    EXPECT_FALSE(main.maximizable);
    EXPECT_FALSE(main.visible);
    EXPECT_EQ(main.theme, vemmel::Theme::Dark);
    // The rest keeps the shell's defaults.
    EXPECT_FALSE(main.center);
    EXPECT_TRUE(main.minimizable);
    EXPECT_TRUE(main.closable);
    EXPECT_TRUE(main.decorations);
    EXPECT_FALSE(main.fullscreen);
    EXPECT_FALSE(main.maximized);
    EXPECT_FALSE(main.incognito);
    EXPECT_FALSE(main.zoom_hotkeys_enabled);

    EXPECT_EQ(context.product.name, "Velstrand");
    EXPECT_EQ(context.product.description, "Velstrand");
    EXPECT_EQ(context.product.short_name, "vost");
    EXPECT_EQ(context.product.version, (vemmel::SemanticVersion{1, 2, 5, "", ""}));
    EXPECT_FALSE(context.app_icon.has_value());
    EXPECT_FALSE(context.tray_icon.has_value());
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 32);
    EXPECT_EQ(context.default_window_icon->height, 32);
    // 32 × 32 pixels at four bytes each is 4096 bytes of RGBA.
    EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
}

// The data and cache directories of the window's engine both end in a folder named after the
// identifier.
TEST(Context, KeepsTheEngineProfileUnderTheIdentifier) {
    auto backend = std::make_shared<MemoryBackend>();
    auto builder = make_builder();
    builder.backend(backend);
    auto app = std::move(builder).build(make_context());
    ASSERT_TRUE(app.ok());
    (void)app->run();
    const auto& setup = backend->window("main").setup;
    const auto identifier = make_context().config.identifier;
    EXPECT_TRUE(setup.data_directory.ends_with("/" + identifier)) << setup.data_directory;
    EXPECT_TRUE(setup.cache_directory.ends_with("/" + identifier)) << setup.cache_directory;
    ASSERT_TRUE(setup.icon.has_value());
    // Referenced in place, not copied.
    EXPECT_EQ(setup.icon->rgba.data(), default_window_icon().rgba.data());
}

class RunDeathTest : public ::testing::Test {
  protected:
    // The threadsafe style runs each death test in a newly started copy of the test program rather
    // than a plain fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RunDeathTest, EndsTheProcessWithTheLoopsExitCode) {
    for (const int code : {0, 5}) {
        auto backend = std::make_shared<MemoryBackend>();
        // A raw pointer: the queued task must not keep its own backend alive.
        backend->post([raw = backend.get(), code] { raw->request_exit(code); });
        // The next run() takes this backend; clearing it afterwards keeps it from reaching later
        // tests.
        vemmel::testing::set_next_default_backend(backend);
        // The posted task asks the loop to exit with code, and run must end the process with that
        // same code, tried with 0 and 5.
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(code), "");
        vemmel::testing::set_next_default_backend(nullptr);
    }
}

// A failing initialize ends the process with 101, and the start-up error text reaches the output
// that EXPECT_EXIT checks.
TEST_F(RunDeathTest, APlatformThatCannotStartEndsWith101AndTheStartUpFailureMessage) {
    auto backend = std::make_shared<MemoryBackend>();
    backend->fail("initialize");
    vemmel::testing::set_next_default_backend(backend);
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(101),
                HasSubstr("error while running vemmel application: injected failure: initialize"));
    vemmel::testing::set_next_default_backend(nullptr);
}

// A failing create_window gives 101 with the set-up failure text, and the message never names
// window main.
TEST_F(RunDeathTest, AWindowThatCannotBeCreatedEndsWith101BeforeSetUp) {
    auto backend = std::make_shared<MemoryBackend>();
    backend->fail("create_window");
    vemmel::testing::set_next_default_backend(backend);
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(101),
                AllOf(HasSubstr("Failed to setup app: injected failure: create_window"),
                      Not(HasSubstr("window main"))));
    vemmel::testing::set_next_default_backend(nullptr);
}

}  // namespace
}  // namespace velstrand
