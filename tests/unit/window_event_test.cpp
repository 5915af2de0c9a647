#include "window_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace velstrand {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ProgramDeathTest;
using testing::ProgramTest;

const vemmel::MessageBoxRequest confirmation{
    "确认要关闭该游戏吗?", "请确认", vemmel::MessageKind::Info, "关闭游戏", "最小化到系统托盘"};

using CloseConfirmation = ProgramTest;

TEST_F(CloseConfirmation, AsksWithTheExactTextsAndLabels) {
    EXPECT_EQ(confirmation.text.size(), 28u);
    EXPECT_EQ(confirmation.title.size(), 9u);
    EXPECT_EQ(confirmation.ok_label->size(), 12u);
    EXPECT_EQ(confirmation.cancel_label->size(), 24u);
    backend->answer_dialogs({false});
    (void)backend->request_close("main");
    EXPECT_THAT(backend->shown_dialogs(), ElementsAre(confirmation));
}

TEST_F(CloseConfirmation, ClosingTheGameEndsTheProgramWithZero) {
    backend->answer_dialogs({true});
    EXPECT_FALSE(backend->request_close("main"));
    EXPECT_FALSE(backend->has_window("main"));
    EXPECT_TRUE(backend->was_called("request_exit 0"));
    EXPECT_FALSE(backend->was_called("hide"));
}

TEST_F(CloseConfirmation, AnyOtherAnswerVetoesAndHidesEveryTime) {
    // The cancel button, then the dialog closed without a choice (no answer).
    backend->answer_dialogs({false});
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        main().visible = true;
        EXPECT_TRUE(backend->request_close("main"));
        EXPECT_TRUE(backend->has_window("main"));
        EXPECT_FALSE(main().visible);
        EXPECT_FALSE(main().minimized);
    }
    EXPECT_EQ(backend->shown_dialogs().size(), 2u);
    EXPECT_FALSE(backend->was_called("request_exit"));
}

TEST_F(CloseConfirmation, WhileNoTrayShowsTheIconTheWindowIsMinimisedInsteadOfHidden) {
    struct Case {
        const char* what;
        bool tray_shows_icon;
        const char* failing;
    };
    const Case cases[] = {
        {"no tray shows the icon", false, nullptr},
        {"the tray cannot be asked", true, "is_tray_icon_shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        backend->tray_shows_icons = c.tray_shows_icon;
        if (c.failing != nullptr) {
            backend->fail(c.failing);
        }
        EXPECT_TRUE(backend->request_close("main"));
        EXPECT_TRUE(main().visible);
        EXPECT_TRUE(main().minimized);
        EXPECT_FALSE(backend->was_called("hide"));
    }
}

TEST_F(CloseConfirmation, AFailedHideOrMinimiseStillVetoes) {
    for (const bool tray_shows_icon : {true, false}) {
        SCOPED_TRACE(tray_shows_icon);
        SetUp();
        backend->tray_shows_icons = tray_shows_icon;
        backend->fail(tray_shows_icon ? "hide" : "minimize");
        EXPECT_TRUE(backend->request_close("main"));
        EXPECT_TRUE(backend->has_window("main"));
        EXPECT_TRUE(main().visible);
        EXPECT_FALSE(main().minimized);
    }
}

TEST_F(CloseConfirmation, OtherWindowEventsAskNothing) {
    for (vemmel::WindowEvent event : {vemmel::WindowEvent{vemmel::WindowMoved{1, 2}},
                                      vemmel::WindowEvent{vemmel::WindowResized{3, 4}},
                                      vemmel::WindowEvent{vemmel::WindowFocusChanged{true}}}) {
        backend->deliver_window_event("main", event);
    }
    EXPECT_THAT(backend->shown_dialogs(), IsEmpty());
    EXPECT_TRUE(main().visible);
}

using CloseConfirmationDeathTest = ProgramDeathTest;

TEST_F(CloseConfirmationDeathTest, ACloseRequestWithoutWindowMainStopsInModuleWindowEvent) {
    auto window = *shell().get_window("main");
    ASSERT_TRUE(backend->destroy_window(backend->id_of("main")).ok());
    vemmel::WindowEvent event = vemmel::CloseRequest{};
    EXPECT_EXIT(on_window_event(window, event), ::testing::ExitedWithCode(101),
                ::testing::AllOf(HasSubstr("missing value"), HasSubstr("app/window_event.cpp")));
}

}  // namespace
}  // namespace velstrand
