#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page_load.h"
#include "program_fixture.h"

namespace velstrand {
namespace {

using ::testing::HasSubstr;
using testing::ProgramDeathTest;
using testing::ProgramTest;
using vemmel::HotKeyState;

vemmel::HotKey key(std::string_view text) {
    return *vemmel::HotKey::parse(text);
}

using HotKeyActions = ProgramTest;

TEST_F(HotKeyActions, FollowTheDecisionTable) {
    const struct {
        const char* name;
        std::string_view key;
        bool maximizable;
        bool fullscreen;
        bool visible;
        const char* failing_query;  // "" when every query answers
        bool fullscreen_after;
        bool visible_after;
        bool focused_after;
    } cases[] = {
        {"F11 enters full screen", "f11", true, false, true, "", true, true, false},
        {"F11 leaves full screen", "f11", true, true, true, "", false, true, false},
        {"F11 does nothing unless maximisable", "f11", false, false, true, "", false, true, false},
        {"F11 with a modifier acts like F11", "control+f11", true, false, true, "", true, true,
         false},
        {"Esc leaves full screen", "escape", true, true, true, "", false, true, false},
        {"Esc outside full screen changes nothing", "escape", true, false, true, "", false, true,
         false},
        {"Esc does nothing unless maximisable", "escape", false, true, true, "", true, true, false},
        {"Esc with a modifier acts like Esc", "shift+escape", true, true, true, "", false, true,
         false},
        {"Alt+A hides a visible window", "alt+a", true, false, true, "", false, false, false},
        {"Alt+A shows and focuses a hidden window", "alt+a", true, false, false, "", false, true,
         true},
        {"Alt+A does not need maximisable", "alt+a", false, false, true, "", false, false, false},
        {"Shift+Alt+A does nothing", "shift+alt+a", true, false, true, "", false, true, false},
        {"Control+Alt+A does nothing", "control+alt+a", true, false, true, "", false, true, false},
        {"A alone does nothing", "a", true, false, true, "", false, true, false},
        {"a failed maximisable query reads as not maximisable", "f11", true, false, true,
         "is_maximizable", false, true, false},
        {"a failed full-screen query reads as not in full screen", "f11", true, true, true,
         "is_fullscreen", true, true, false},
        {"a failed visible query reads as hidden", "alt+a", true, false, true, "is_visible", false,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        main().maximizable = c.maximizable;
        main().fullscreen = c.fullscreen;
        main().visible = c.visible;
        if (*c.failing_query != '\0') {
            backend->fail(c.failing_query);
        }
        const auto k = key(c.key);
        on_hot_key(shell(), k, k.id(), HotKeyState::Pressed);
        EXPECT_EQ(main().fullscreen, c.fullscreen_after);
        EXPECT_EQ(main().visible, c.visible_after);
        EXPECT_EQ(main().focused, c.focused_after);
        // Both questions come before the key is looked at.
        EXPECT_TRUE(backend->was_called("is_maximizable main"));
        EXPECT_TRUE(backend->was_called("is_fullscreen main"));
    }
}

TEST_F(HotKeyActions, ReleasesTouchNothing) {
    for (const auto text : {"f11", "escape", "alt+a"}) {
        SCOPED_TRACE(text);
        const auto before = backend->operations();
        on_hot_key(shell(), key(text), key(text).id(), HotKeyState::Released);
        EXPECT_EQ(backend->operations(), before);
    }
    // Not even a missing window matters to a release.
    ASSERT_TRUE(backend->destroy_window(backend->id_of("main")).ok());
    on_hot_key(shell(), key("f11"), 0, HotKeyState::Released);
}

TEST_F(HotKeyActions, ArriveThroughThePluginOnceTheGamePageHasRegisteredThem) {
    load("https://game.example/vost/game.php?is_client=1&domain=s12");
    ASSERT_TRUE(main().visible);
    ASSERT_TRUE(backend->press_hot_key(key("f11")));
    EXPECT_TRUE(main().fullscreen);
    ASSERT_TRUE(backend->release_hot_key(key("f11")));
    EXPECT_TRUE(main().fullscreen);
    ASSERT_TRUE(backend->press_hot_key(key("escape")));
    EXPECT_FALSE(main().fullscreen);
    ASSERT_TRUE(backend->press_hot_key(key("alt+a")));
    EXPECT_FALSE(main().visible);
    ASSERT_TRUE(backend->press_hot_key(key("alt+a")));
    EXPECT_TRUE(main().visible);
    EXPECT_TRUE(main().focused);
}

using HotKeyActionsDeathTest = ProgramDeathTest;

TEST_F(HotKeyActionsDeathTest, FailedWindowOperationsStopInModulePageLoad) {
    const struct {
        const char* operation;
        std::string_view key;
        bool visible;
    } cases[] = {
        {"set_fullscreen", "f11", true}, {"set_fullscreen", "escape", true},
        {"hide", "alt+a", true},         {"show", "alt+a", false},
        {"set_focus", "alt+a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        SetUp();
        main().maximizable = true;
        main().visible = c.visible;
        backend->fail(c.operation);
        EXPECT_EXIT(on_hot_key(shell(), key(c.key), 0, HotKeyState::Pressed),
                    ::testing::ExitedWithCode(101),
                    ::testing::AllOf(HasSubstr("failed result"), HasSubstr("app/page_load.cpp"),
                                     HasSubstr(c.operation)));
    }
}

TEST_F(HotKeyActionsDeathTest, APressWithoutWindowMainStopsInModulePageLoad) {
    ASSERT_TRUE(backend->destroy_window(backend->id_of("main")).ok());
    EXPECT_EXIT(on_hot_key(shell(), key("alt+a"), 0, HotKeyState::Pressed),
                ::testing::ExitedWithCode(101),
                ::testing::AllOf(HasSubstr("missing value"), HasSubstr("app/page_load.cpp"),
                                 HasSubstr("window main")));
}

}  // namespace
}  // namespace velstrand
