/*
 * Checks on_hot_key, which acts on window main when F11, Escape or Alt+A is pressed, on the
 * in-memory platform. A decision table drives it directly with preset window states and failing
 * queries. Other tests deliver keys through the global-shortcut plugin after the game page loads,
 * and follow the boss key's handling of parentless dialogs and of the close confirmation. Death
 * tests show that a failed window operation or a missing window main ends the process with code
 * 101 and a message naming app/page_load.cpp.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page_load.h"
#include "program_fixture.h"

namespace velstrand {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ProgramDeathTest;
using testing::ProgramTest;
using vemmel::HotKeyState;

vemmel::HotKey key(std::string_view text) {
    // Every text passed here is valid, so the result is dereferenced without a check.
    return *vemmel::HotKey::parse(text);
}

using HotKeyActions = ProgramTest;

TEST_F(HotKeyActions, FollowTheDecisionTable) {
    // F11 toggles full screen and Escape leaves it, both only on a maximisable window and whatever
    // other modifiers are held. Alt+A toggles visibility on any window and focuses it when showing
    // it, but only with Alt alone. A failed query reads as false, so the last three cases show F11
    // doing nothing, F11 setting full screen again, and Alt+A showing and focusing.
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
        // A fresh program for each case, so one case's window state and failures do not carry into
        // the next.
        SetUp();
        main().maximizable = c.maximizable;
        main().fullscreen = c.fullscreen;
        main().visible = c.visible;
        // An empty failing_query means no query fails.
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
        // A snapshot of the backend's operation log; an equal log afterwards shows the release did
        // nothing.
        const auto before = backend->operations();
        on_hot_key(shell(), key(text), key(text).id(), HotKeyState::Released);
        EXPECT_EQ(backend->operations(), before);
    }
    // Not even a missing window matters to a release.
    ASSERT_TRUE(backend->destroy_window(backend->id_of("main")).ok());
    on_hot_key(shell(), key("f11"), 0, HotKeyState::Released);
}

TEST_F(HotKeyActions, ArriveThroughThePluginOnceTheGamePageHasRegisteredThem) {
    // Loading the game page registers the keys with the plugin, after which presses arrive through
    // the backend.
    load("https://game.example/vost/game.php?is_client=1&domain=s12");
    ASSERT_TRUE(main().visible);
    ASSERT_TRUE(backend->press_hot_key(key("f11")));
    EXPECT_TRUE(main().fullscreen);
    ASSERT_TRUE(backend->release_hot_key(key("f11")));
    // A release does not toggle full screen back.
    EXPECT_TRUE(main().fullscreen);
    ASSERT_TRUE(backend->press_hot_key(key("escape")));
    EXPECT_FALSE(main().fullscreen);
    ASSERT_TRUE(backend->press_hot_key(key("alt+a")));
    EXPECT_FALSE(main().visible);
    ASSERT_TRUE(backend->press_hot_key(key("alt+a")));
    EXPECT_TRUE(main().visible);
    EXPECT_TRUE(main().focused);
}

TEST_F(HotKeyActions, TheBossKeyTakesTheDialogsWithoutParentAlongAndBringsBackExactlyThose) {
    // Dialogs stay on screen until answered, so hiding and showing them can be observed.
    backend->keep_dialogs_open(true);
    const auto open_dialog = [this](const char* title) {
        vemmel::MessageBoxRequest request;
        request.title = title;
        // No parent makes this a parentless dialog, the kind the boss key hides.
        backend->show_message_dialog(std::nullopt, request, [](const vemmel::Result<bool>&) {});
    };
    const auto boss_key = [this] { on_hot_key(shell(), key("alt+a"), 0, HotKeyState::Pressed); };
    open_dialog("使用帮助");
    boss_key();
    EXPECT_FALSE(main().visible);
    EXPECT_THAT(backend->dialogs_on_screen(), IsEmpty());

    // Neither a dialog opened meanwhile nor the tray's way back is the key's.
    open_dialog("later");
    vemmel::TrayPointerEvent click;
    click.id = "tray";
    backend->deliver_tray_event(click);
    // The tray click shows the window without restoring the first dialog.
    EXPECT_TRUE(main().visible);
    EXPECT_THAT(backend->dialogs_on_screen(), ElementsAre("later"));
    // Answering false to the close confirmation hides the window instead of closing it.
    backend->answer_dialogs({false});
    EXPECT_TRUE(backend->request_close("main"));
    EXPECT_FALSE(main().visible);
    EXPECT_THAT(backend->dialogs_on_screen(), ElementsAre("later"));

    boss_key();
    // Pressed while the window is hidden, the key shows and focuses it and restores only the
    // dialog it hid, alongside "later", which was still on screen.
    EXPECT_TRUE(main().visible);
    EXPECT_TRUE(main().focused);
    EXPECT_THAT(backend->dialogs_on_screen(), ElementsAre("使用帮助", "later"));
    // Both dialogs are now on screen and parentless, so both go and then both come back.
    boss_key();
    EXPECT_THAT(backend->dialogs_on_screen(), IsEmpty());
    boss_key();
    EXPECT_THAT(backend->dialogs_on_screen(), ElementsAre("使用帮助", "later"));
    // Still answerable.
    backend->close_open_dialogs(true);
    EXPECT_EQ(backend->open_dialog_count(), 0u);
}

TEST_F(HotKeyActions, TheBossKeyActsWhileTheCloseConfirmationWaitsAndTheAnswerStands) {
    for (const bool close_the_game : {false, true}) {
        SCOPED_TRACE(close_the_game ? "关闭游戏" : "最小化到系统托盘");
        SetUp();
        load("https://game.example/vost/game.php?is_client=1&domain=s12");
        // The queued answer for the close confirmation: true closes the game, and false keeps the
        // window but hides it.
        backend->answer_dialogs({close_the_game});
        std::vector<std::vector<std::string>> on_screen;
        // The callback runs while the confirmation is open. Alt+A acts at once, hiding the window
        // and the dialog and then showing both, while F11 waits.
        backend->while_next_modal_dialog_open([&] {
            ASSERT_TRUE(backend->press_hot_key(key("alt+a")));
            EXPECT_FALSE(main().visible);
            on_screen.push_back(backend->dialogs_on_screen());
            // Other keys still wait behind the dialog.
            ASSERT_TRUE(backend->press_hot_key(key("f11")));
            EXPECT_FALSE(main().fullscreen);
            ASSERT_TRUE(backend->press_hot_key(key("alt+a")));
            EXPECT_TRUE(main().visible);
            on_screen.push_back(backend->dialogs_on_screen());
        });
        // request_close reports true when the answer keeps the window.
        EXPECT_EQ(backend->request_close("main"), !close_the_game);
        EXPECT_THAT(on_screen, ElementsAre(IsEmpty(), ElementsAre("请确认")));
        if (close_the_game) {
            EXPECT_FALSE(backend->has_window("main"));
            EXPECT_TRUE(backend->was_called("request_exit 0"));
            continue;
        }
        // One loop turn lets the F11 press that waited behind the dialog act, so the hidden window
        // ends up in full screen.
        loop->turn();
        EXPECT_FALSE(main().visible);
        EXPECT_TRUE(main().fullscreen);
    }
}

using HotKeyActionsDeathTest = ProgramDeathTest;

TEST_F(HotKeyActionsDeathTest, FailedWindowOperationsStopInModulePageLoad) {
    const struct {
        const char* operation;
        std::string_view key;
        bool visible;
    } cases[] = {
        {"set_fullscreen", "f11", true},
        {"set_fullscreen", "escape", true},
        {"hide", "alt+a", true},
        {"show", "alt+a", false},
        {"set_focus", "alt+a", false},
        {"hide_parentless_dialogs", "alt+a", true},
        {"show_hidden_parentless_dialogs", "alt+a", false},
    };
    // Each case sets the window so that its key reaches the failing operation. The exit message
    // names the failure, the source file and the operation.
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
    // With window main destroyed, a press stops the process with "missing value" and the window's
    // name.
    EXPECT_EXIT(on_hot_key(shell(), key("alt+a"), 0, HotKeyState::Pressed),
                ::testing::ExitedWithCode(101),
                ::testing::AllOf(HasSubstr("missing value"), HasSubstr("app/page_load.cpp"),
                                 HasSubstr("window main")));
}

}  // namespace
}  // namespace velstrand
