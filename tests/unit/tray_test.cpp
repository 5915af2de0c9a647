/*
 * Tests the tray module on the in-memory platform. Set-up centres and shows the main window and
 * makes the menu items, the menu and the tray icon. Menu choices, mute toggling through the MUTED
 * flag, the help dialog, tray clicks and the address helpers are then driven through posted tasks.
 * The Program fixture builds a fresh application on its backend field for each run and keeps it in
 * app for later queries. Failures the module cannot survive end the process with 101 and a message
 * naming app/tray.cpp.
 */
#include "tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "build_settings.h"
#include "config.h"
#include "lib.h"
#include "testing/memory_backend.h"
#include "vemmel/builder.h"

namespace velstrand {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vemmel::MenuItemKind;
using vemmel::MouseButton;
using vemmel::MouseButtonState;
using vemmel::TrayPointerEvent;
using vemmel::testing::MemoryBackend;
using vemmel::testing::StartedProcess;

// The help dialog must show this exact text; its length is checked as 94 bytes of UTF-8.
constexpr std::string_view help_text =
    "1.F11键进入全屏/Esc键取消全屏. \n2.Alt + A 为老板键. \n3.按Ctrl+R键刷新游戏.";

// Builds an https address on the configured game host, in the form the menu actions open.
std::string host_address(std::string_view path) {
    return "https://" + std::string(build_settings::game_host) + std::string(path);
}

// The program on the in-memory platform: `during` runs in the loop after
// set-up.
class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        // The death tests here need the threadsafe style. MUTED is process-wide and mute choices
        // leave it set, so each test starts it at false.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        MUTED = false;
    }

    // Builds on whichever backend the field holds at call time, so a test that replaces backend
    // must do so before calling. during is posted before run and executes inside the loop, and the
    // returned value is the loop's exit code.
    int run(std::function<void()> during = {}, vemmel::ShellContext context = make_context()) {
        auto builder = make_builder();
        builder.backend(backend);
        auto built = std::move(builder).build(std::move(context));
        EXPECT_TRUE(built.ok());
        // The application stays in app after run so tests can reach its handle.
        app.emplace(std::move(built).value());
        if (during) {
            backend->post(std::move(during));
        }
        return app->run();
    }

    // Counts operations equal to the whole text, not ones merely starting with it.
    std::size_t count(std::string_view operation) const {
        const auto operations = backend->operations();
        return static_cast<std::size_t>(
            std::count(operations.begin(), operations.end(), operation));
    }

    // Index of the first matching operation; an absent one gives the list's size.
    std::size_t position_of(std::string_view operation) const {
        const auto operations = backend->operations();
        return static_cast<std::size_t>(std::find(operations.begin(), operations.end(), operation) -
                                        operations.begin());
    }

    // Tests that loop over cases replace this per case, since operations and windows pile up
    // across runs.
    std::shared_ptr<MemoryBackend> backend = std::make_shared<MemoryBackend>();
    std::optional<vemmel::Application> app;
};

// --- set-up ---

using SetUpApp = Program;

// Centring uses the monitor's position and size and the window's outer size. On the first monitor
// x is (1366 − 616) / 2 = 375, and y is (768 − 469) / 2 = 149.5, which lands on 150. On the
// monitor left of the origin x is −1920 + 652 = −1268, and y is 305.5, which gives 306. The move
// must come before the single show.
TEST_F(SetUpApp, CentresTheWindowOnItsMonitorBeforeShowingIt) {
    struct Case {
        vemmel::Monitor monitor;
        vemmel::Position expected;
    };
    // The window's outer size is 600 × 430 plus a 16 × 39 frame: 616 × 469.
    const Case cases[] = {
        {{{0, 0}, {1366, 768}, 1.0}, {375, 150}},
        {{{-1920, 0}, {1920, 1080}, 1.0}, {-1268, 306}},
    };
    for (const auto& c : cases) {
        backend = std::make_shared<MemoryBackend>();
        backend->default_monitor = c.monitor;
        EXPECT_EQ(run(), MemoryBackend::idle_exit_code);
        const auto& main = backend->window("main");
        EXPECT_EQ(main.position, c.expected);
        EXPECT_TRUE(main.visible);
        EXPECT_LT(position_of("set_outer_position main"), position_of("show main"));
        EXPECT_EQ(count("show main"), 1u);
    }
}

TEST_F(SetUpApp, ShowsTheWindowWhereThePlatformPutItWhenCentringFails) {
    // Whichever of the three calls fails, centring is abandoned: the window stays where creation
    // put it, is still shown, and the tray icon is still made.
    for (const auto* failing : {"current_monitor", "outer_size", "set_outer_position"}) {
        backend = std::make_shared<MemoryBackend>();
        backend->window_position_on_create = vemmel::Position{10, 20};
        backend->fail(failing);
        EXPECT_EQ(run(), MemoryBackend::idle_exit_code) << failing;
        EXPECT_EQ(backend->window("main").position, (vemmel::Position{10, 20})) << failing;
        EXPECT_TRUE(backend->window("main").visible) << failing;
        EXPECT_EQ(backend->tray_icons().size(), 1u) << failing;
    }
}

TEST_F(SetUpApp, GoesOnWhenShowingFails) {
    // A failing show does not stop set-up; the tray icon still exists.
    backend->fail("show");
    EXPECT_EQ(run(), MemoryBackend::idle_exit_code);
    EXPECT_EQ(backend->tray_icons().size(), 1u);
}

// Items are created in one order but placed in the menu in another. mute is the only check item,
// and every item starts enabled, unchecked and without an accelerator.
TEST_F(SetUpApp, MakesTheItemsInCreationOrderAndTheMenuInDisplayOrder) {
    (void)run();
    std::vector<std::string> created;
    for (const auto& item : backend->created_menu_items()) {
        created.push_back(item.id);
    }
    EXPECT_THAT(created, ElementsAre("full_screen", "mute", "refresh", "official_website",
                                     "contact_us", "help", "quit"));

    ASSERT_EQ(backend->created_menus().size(), 1u);
    const auto menu = backend->created_menus().front();
    std::vector<std::string> ids;
    std::vector<std::string> texts;
    for (const auto& item : menu.items) {
        ids.push_back(item.id);
        texts.push_back(item.text);
        EXPECT_TRUE(item.enabled) << item.id;
        EXPECT_FALSE(item.accelerator.has_value()) << item.id;
        EXPECT_EQ(item.kind, item.id == "mute" ? MenuItemKind::Check : MenuItemKind::Plain);
        EXPECT_FALSE(item.checked) << item.id;
    }
    EXPECT_THAT(ids, ElementsAre("official_website", "contact_us", "full_screen", "mute", "refresh",
                                 "help", "quit"));
    EXPECT_THAT(texts, ElementsAre("游戏官网", "客服中心", "全屏模式", "静音模式", "刷新",
                                   "使用帮助", "退出"));
}

// The tray icon takes id "tray", the product name as tooltip and the menu made in set-up, and does
// not open its menu on a left click. Its pixels equal the default window icon's but live in a
// separate buffer, so the icon holds a copy.
TEST_F(SetUpApp, BuildsTheTrayIconFromTheProductAndADefaultIconCopy) {
    (void)run();
    ASSERT_EQ(backend->tray_icons().size(), 1u);
    const auto icon = backend->tray_icons().front();
    EXPECT_EQ(icon.id, "tray");
    EXPECT_EQ(icon.tooltip, "Velstrand");
    EXPECT_FALSE(icon.show_menu_on_left_click);
    ASSERT_TRUE(icon.icon.has_value());
    const auto original = default_window_icon();
    EXPECT_EQ(icon.icon->width, 32);
    EXPECT_EQ(icon.icon->height, 32);
    EXPECT_TRUE(std::equal(icon.icon->rgba.begin(), icon.icon->rgba.end(), original.rgba.begin(),
                           original.rgba.end()));
    EXPECT_NE(icon.icon->rgba.data(), original.rgba.data());
    ASSERT_TRUE(icon.menu.has_value());
    EXPECT_EQ(*icon.menu, backend->created_menus().front());
}

// A tray icon that cannot be made is tolerated; the loop still ends normally and the window stays
// visible.
TEST_F(SetUpApp, SucceedsWithoutATrayWhenTheIconCannotBeBuilt) {
    backend->fail("create_tray_icon");
    const int code = run([this] {
        // Neither handler is registered.
        backend->deliver_menu_choice("quit");
        backend->deliver_tray_event(TrayPointerEvent{});
    });
    EXPECT_EQ(code, MemoryBackend::idle_exit_code);
    EXPECT_TRUE(backend->window("main").visible);
    EXPECT_TRUE(backend->tray_icons().empty());
    // No exit request and no focus call show that neither the quit choice nor the click reached a
    // handler.
    EXPECT_FALSE(backend->was_called("request_exit"));
    EXPECT_FALSE(backend->was_called("set_focus"));
}

TEST_F(SetUpApp, FailsTheProgramWhenAnItemOrTheMenuCannotBeMade) {
    // Unlike the tray icon, a failed menu item or menu fails set-up: the process exits with 101
    // and the set-up hook's error text.
    for (const auto* failing : {"create_menu_item", "create_menu"}) {
        backend = std::make_shared<MemoryBackend>();
        backend->fail(failing);
        EXPECT_EXIT((void)run(), ::testing::ExitedWithCode(101),
                    HasSubstr("Failed to setup app: error encountered during setup hook: "
                              "injected failure: " +
                              std::string(failing)));
    }
}

TEST_F(SetUpApp, StopsInTheTrayModuleWithoutADefaultWindowIcon) {
    auto context = make_context();
    // Without a default window icon, the tray module stops with a missing value error naming its
    // source file.
    context.default_window_icon.reset();
    EXPECT_EXIT((void)run({}, std::move(context)), ::testing::ExitedWithCode(101),
                AllOf(HasSubstr("missing value"), HasSubstr("app/tray.cpp")));
}

// --- menu actions ---

using MenuActions = Program;

// Each case prepares the backend, delivers one menu id inside the loop and checks the effect.
// full_screen acts only when the window reports itself maximizable, and not when that query fails.
// refresh reloads by script, the two site ids open their address with xdg-open, and mute asks the
// page to mute. Ids match exactly, so a different case, a trailing space, an empty id or the
// icon's id do nothing.
TEST_F(MenuActions, CarryOutEachIdAndIgnoreOthers) {
    struct Case {
        std::string id;
        std::function<void(MemoryBackend&)> prepare;
        std::function<void(MemoryBackend&)> check;
    };
    const auto nothing = [](MemoryBackend&) {};
    const Case cases[] = {
        {"full_screen", nothing,
         [](MemoryBackend& b) {
             // Not maximisable before the game page: nothing happens.
             EXPECT_FALSE(b.was_called("set_fullscreen"));
         }},
        {"full_screen", [](MemoryBackend& b) { b.window("main").maximizable = true; },
         [](MemoryBackend& b) { EXPECT_TRUE(b.window("main").fullscreen); }},
        {"full_screen",
         [](MemoryBackend& b) {
             b.window("main").maximizable = true;
             b.fail("is_maximizable");
         },
         [](MemoryBackend& b) { EXPECT_FALSE(b.was_called("set_fullscreen")); }},
        {"refresh", nothing,
         [](MemoryBackend& b) {
             EXPECT_THAT(b.window("main").evaluated_scripts,
                         ElementsAre("window.location.reload();"));
         }},
        {"official_website", nothing,
         [](MemoryBackend& b) {
             EXPECT_THAT(b.started_processes(),
                         ElementsAre(StartedProcess{"xdg-open", {host_address("/vost/")}}));
         }},
        {"contact_us", nothing,
         [](MemoryBackend& b) {
             EXPECT_THAT(b.started_processes(),
                         ElementsAre(StartedProcess{"xdg-open", {host_address("/service/")}}));
         }},
        {"mute", nothing,
         [](MemoryBackend& b) { EXPECT_THAT(b.window("main").mute_requests, ElementsAre(true)); }},
        {"Refresh", nothing, [](MemoryBackend& b) { EXPECT_FALSE(b.was_called("eval_script")); }},
        {"quit ", nothing, [](MemoryBackend& b) { EXPECT_FALSE(b.was_called("request_exit")); }},
        {"", nothing, [](MemoryBackend& b) { EXPECT_FALSE(b.was_called("request_exit")); }},
        {"tray", nothing, [](MemoryBackend& b) { EXPECT_FALSE(b.was_called("start_process")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("id \"" + c.id + "\"");
        backend = std::make_shared<MemoryBackend>();
        // The mute case changes MUTED, so every case starts from false.
        MUTED = false;
        const int code = run([&] {
            c.prepare(*backend);
            backend->deliver_menu_choice(c.id);
        });
        EXPECT_EQ(code, MemoryBackend::idle_exit_code);
        c.check(*backend);
    }
}

// Choosing full screen while already in full screen leaves it on and does not maximise the window.
TEST_F(MenuActions, FullScreenChosenAgainInFullScreenChangesNothing) {
    (void)run([this] {
        backend->window("main").maximizable = true;
        backend->deliver_menu_choice("full_screen");
        backend->deliver_menu_choice("full_screen");
    });
    EXPECT_TRUE(backend->window("main").fullscreen);
    EXPECT_FALSE(backend->window("main").maximized);
}

// Quit asks the loop to exit with 0 directly. No close request reaches on_window_event, the main
// window still exists, and the handler returns before the loop stops. The test builds its own
// builder to attach the window event handler.
TEST_F(MenuActions, QuitEndsTheLoopWithZeroWithoutACloseRequest) {
    int close_requests = 0;
    auto builder = make_builder();
    builder.backend(backend).on_window_event([&](const vemmel::WebWindow&, vemmel::WindowEvent& e) {
        close_requests += std::holds_alternative<vemmel::CloseRequest>(e) ? 1 : 0;
    });
    auto built = std::move(builder).build(make_context());
    ASSERT_TRUE(built.ok());
    bool handler_returned_before_exit = false;
    backend->post([&] {
        backend->deliver_menu_choice("quit");
        handler_returned_before_exit = true;
    });
    // Queued behind the quit choice; the loop must end before this runs.
    backend->post([] { ADD_FAILURE() << "the loop went on after quit"; });
    EXPECT_EQ(built->run(), 0);
    EXPECT_TRUE(handler_returned_before_exit);
    EXPECT_EQ(close_requests, 0);
    EXPECT_TRUE(backend->has_window("main"));
}

// With main destroyed, full_screen, refresh and mute stop with a missing value error. With
// set_fullscreen, eval_script or page_audio failing, they stop with a failed result error. Either
// way the process exits with 101 and the message names app/tray.cpp.
TEST_F(MenuActions, StopInTheTrayModuleWhereAFailureIsNotSurvivable) {
    struct Case {
        std::string id;
        std::function<void(MemoryBackend&)> prepare;
        std::string kind;
    };
    const auto remove_main = [](MemoryBackend& b) { (void)b.destroy_window(b.id_of("main")); };
    const Case cases[] = {
        {"full_screen", remove_main, "missing value"},
        {"refresh", remove_main, "missing value"},
        {"mute", remove_main, "missing value"},
        {"full_screen",
         [](MemoryBackend& b) {
             b.window("main").maximizable = true;
             b.fail("set_fullscreen");
         },
         "failed result"},
        {"refresh", [](MemoryBackend& b) { b.fail("eval_script"); }, "failed result"},
        // The engine offers no mute interface.
        {"mute", [](MemoryBackend& b) { b.fail("page_audio"); }, "failed result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + ": " + c.kind);
        backend = std::make_shared<MemoryBackend>();
        EXPECT_EXIT((void)run([&] {
                        c.prepare(*backend);
                        backend->deliver_menu_choice(c.id);
                    }),
                    ::testing::ExitedWithCode(101),
                    AllOf(HasSubstr(c.kind), HasSubstr("app/tray.cpp")));
    }
}

// When the opener cannot start, exactly one stderr line of the form "cannot open <address>:
// <error>" is written. The loop goes on, shown by a later refresh that still reloads the page.
TEST_F(MenuActions, AnOpenerThatCannotStartCostsOneErrorLineAndTheGameGoesOn) {
    struct Case {
        std::string id;
        std::string address;
    };
    const Case cases[] = {
        {"official_website", host_address("/vost/")},
        {"contact_us", host_address("/service/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        backend = std::make_shared<MemoryBackend>();
        backend->fail("start_process");
        ::testing::internal::CaptureStderr();
        const int code = run([&] {
            backend->deliver_menu_choice(c.id);
            backend->deliver_menu_choice("refresh");
        });
        // Comparing the whole capture proves nothing else reached stderr.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "cannot open " + c.address + ": injected failure: start_process\n");
        EXPECT_EQ(code, MemoryBackend::idle_exit_code);
        EXPECT_TRUE(backend->started_processes().empty());
        EXPECT_TRUE(backend->window("main").visible);
        EXPECT_THAT(backend->window("main").evaluated_scripts,
                    ElementsAre("window.location.reload();"));
    }
}

// --- mute ---

using Mute = Program;

// Three choices send true, false, true to the page and leave both MUTED and the window muted. The
// menu's check mark flips with each choice, before the webview is reached.
TEST_F(Mute, AlternatesWithTheCheckMark) {
    (void)run([this] {
        for (int i = 0; i < 3; ++i) {
            backend->deliver_menu_choice("mute");
        }
    });
    EXPECT_THAT(backend->window("main").mute_requests, ElementsAre(true, false, true));
    EXPECT_TRUE(backend->window("main").muted);
    EXPECT_TRUE(MUTED.load());
    const auto operations = backend->operations();
    std::vector<std::string> marks;
    std::copy_if(operations.begin(), operations.end(), std::back_inserter(marks),
                 [](const std::string& line) { return line.starts_with("set_menu_item_checked"); });
    EXPECT_THAT(marks,
                ElementsAre("set_menu_item_checked mute true", "set_menu_item_checked mute false",
                            "set_menu_item_checked mute true"));
    // The mark is reversed before the choice reaches the program.
    EXPECT_LT(position_of("set_menu_item_checked mute true"), position_of("with_webview main"));
}

TEST_F(Mute, AFailedCallbackFlipsTheMarkButNotMuted) {
    // If the webview callback cannot run, the mark has already flipped, but MUTED stays false and
    // no request reaches the page.
    backend->fail("with_webview");
    (void)run([this] { backend->deliver_menu_choice("mute"); });
    EXPECT_TRUE(backend->was_called("set_menu_item_checked mute true"));
    EXPECT_FALSE(MUTED.load());
    EXPECT_TRUE(backend->window("main").mute_requests.empty());
}

TEST_F(Mute, KeepsTheNewStateWhenTheEngineRefusesIt) {
    // A refused set_muted still updates MUTED and records each request. Two choices end at false
    // with both requests recorded, while the engine's own flag never changed.
    backend->fail("set_muted");
    (void)run([this] {
        backend->deliver_menu_choice("mute");
        backend->deliver_menu_choice("mute");
    });
    EXPECT_FALSE(MUTED.load());
    EXPECT_THAT(backend->window("main").mute_requests, ElementsAre(true, false));
    EXPECT_FALSE(backend->window("main").muted);
}

// A reload or a finished page load does not send mute again: one request, and MUTED stays true.
TEST_F(Mute, LeavesMutedAloneOnReloads) {
    (void)run([this] {
        backend->deliver_menu_choice("mute");
        backend->deliver_menu_choice("refresh");
        backend->deliver_page_load("main", host_address("/vost/client/login.php"),
                                   vemmel::PageLoadInfo::Phase::Finished);
    });
    EXPECT_TRUE(MUTED.load());
    EXPECT_THAT(backend->window("main").mute_requests, ElementsAre(true));
}

// --- help ---

using Help = Program;

// Help dialogs do not block. With dialogs kept open, two choices leave two dialogs open while the
// loop keeps running posted tasks.
TEST_F(Help, TwoChoicesOpenTwoDialogsWithoutBlockingTheLoop) {
    backend->keep_dialogs_open(true);
    std::size_t open_together = 0;
    // Reposts itself through the captured reference until both dialogs are open, then records the
    // count and closes them. The std::function is declared before the lambda runs so the lambda
    // can post itself.
    std::function<void()> close_when_both_open = [&] {
        if (backend->open_dialog_count() < 2) {
            backend->post(close_when_both_open);
            return;
        }
        open_together = backend->open_dialog_count();
        backend->close_open_dialogs(true);
    };
    const int code = run([&] {
        backend->deliver_menu_choice("help");
        backend->deliver_menu_choice("help");
        // The loop takes other work while both dialogs are open.
        backend->post(close_when_both_open);
    });
    EXPECT_EQ(code, MemoryBackend::idle_exit_code);
    EXPECT_EQ(open_together, 2u);
    // Both dialogs carry the help text, the help title and the info kind.
    const vemmel::MessageBoxRequest expected{std::string(help_text), "使用帮助",
                                             vemmel::MessageKind::Info, std::nullopt, std::nullopt};
    EXPECT_THAT(backend->shown_dialogs(), ElementsAre(expected, expected));
    EXPECT_EQ(help_text.size(), 94u);
    // The help dialog has no parent window.
    EXPECT_TRUE(backend->was_called("show_message_dialog 使用帮助"));
    EXPECT_FALSE(backend->was_called("show_message_dialog 使用帮助 over main"));
}

// --- tray icon clicks ---

using IconClicks = Program;

// The window is hidden first, so its visible and focused flags after the event show whether the
// handler acted. Only a left-button release in a Click event counts.
TEST_F(IconClicks, OnlyTheLeftButtonsReleaseShowsAndFocusesTheWindow) {
    using Kind = TrayPointerEvent::Kind;
    struct Case {
        Kind kind;
        MouseButton button;
        MouseButtonState state;
        bool acts;
    };
    const Case cases[] = {
        {Kind::Click, MouseButton::Left, MouseButtonState::Up, true},
        {Kind::Click, MouseButton::Left, MouseButtonState::Down, false},
        {Kind::Click, MouseButton::Right, MouseButtonState::Up, false},
        {Kind::Click, MouseButton::Middle, MouseButtonState::Up, false},
        {Kind::Enter, MouseButton::Left, MouseButtonState::Up, false},
        {Kind::Move, MouseButton::Left, MouseButtonState::Up, false},
        {Kind::Leave, MouseButton::Left, MouseButtonState::Up, false},
    };
    for (const auto& c : cases) {
        // One number built from the three enum values identifies the case in a failure.
        SCOPED_TRACE(static_cast<int>(c.kind) * 100 + static_cast<int>(c.button) * 10 +
                     static_cast<int>(c.state));
        backend = std::make_shared<MemoryBackend>();
        (void)run([&] {
            (void)backend->hide(backend->id_of("main"));
            TrayPointerEvent event;
            event.kind = c.kind;
            event.id = "tray";
            event.button = c.button;
            event.button_state = c.state;
            backend->deliver_tray_event(event);
        });
        EXPECT_EQ(backend->window("main").visible, c.acts);
        EXPECT_EQ(backend->window("main").focused, c.acts);
    }
}

// An event for another icon id does not reach this icon's handler, so the window stays hidden.
TEST_F(IconClicks, ReachOnlyTheHandlerOfTheirIcon) {
    (void)run([this] {
        (void)backend->hide(backend->id_of("main"));
        TrayPointerEvent event;
        event.id = "another";
        backend->deliver_tray_event(event);
    });
    EXPECT_FALSE(backend->window("main").visible);
}

// After show fails, the handler still calls set_focus. Once main is destroyed, a further click is
// ignored without ending the process.
TEST_F(IconClicks, IgnoreAMissingWindowAndFailedShowOrFocus) {
    TrayPointerEvent click;
    click.id = "tray";
    (void)run([&] {
        backend->fail("show");
        backend->deliver_tray_event(click);
        EXPECT_TRUE(backend->was_called("set_focus main"));
        (void)backend->destroy_window(backend->id_of("main"));
        backend->deliver_tray_event(click);
    });
    EXPECT_FALSE(backend->has_window("main"));
}

// --- addresses ---

using Addresses = Program;

// official_site_url is derived from the configured window address, not from the page loaded now,
// by removing client/login.php.
TEST_F(Addresses, OfficialSiteDropsTheLoginPageFromTheConfiguredAddress) {
    (void)run([this] {
        // The page shown now does not matter.
        backend->deliver_page_load("main", host_address("/vost/game.php?is_client=1"),
                                   vemmel::PageLoadInfo::Phase::Finished);
    });
    EXPECT_EQ(official_site_url(app->handle()), host_address("/vost/"));
    EXPECT_EQ(service_page_url(), host_address("/service/"));
}

// Occurrences are removed in one pass from the left. "client/client/login.phplogin.php" loses only
// the inner "client/login.php", and the letters left behind join into a new one that stays. A
// query is cut the same way.
TEST_F(Addresses, OfficialSiteRemovesEveryOccurrence) {
    struct Case {
        std::string configured;
        std::string expected;
    };
    const Case cases[] = {
        {"https://h.example/a/client/login.php", "https://h.example/a/"},
        {"https://h.example/client/login.php/client/login.php", "https://h.example//"},
        {"https://h.example/client/client/login.phplogin.php",
         "https://h.example/client/login.php"},
        {"https://h.example/vost/", "https://h.example/vost/"},
        {"https://h.example/x?next=client/login.php", "https://h.example/x?next="},
    };
    for (const auto& c : cases) {
        auto context = make_context();
        // Replaced before building, since official_site_url reads the window definition.
        context.config.windows.front().url = vemmel::WindowUrl::from_text(c.configured);
        backend = std::make_shared<MemoryBackend>();
        (void)run({}, std::move(context));
        EXPECT_EQ(official_site_url(app->handle()), c.expected) << c.configured;
    }
}

// With no window definition, official_site_url ends the process with 101 and a missing value error
// from the tray module.
TEST_F(Addresses, OfficialSiteStopsWithoutAWindowDefinition) {
    vemmel::ShellContext context = make_context();
    context.config.windows.clear();
    auto builder = make_builder();
    builder.backend(backend);
    auto built = std::move(builder).build(std::move(context));
    ASSERT_TRUE(built.ok());
    EXPECT_EXIT((void)official_site_url(built->handle()), ::testing::ExitedWithCode(101),
                AllOf(HasSubstr("missing value"), HasSubstr("app/tray.cpp")));
}

}  // namespace
}  // namespace velstrand
