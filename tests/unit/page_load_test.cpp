/*
 * Drives the page-load handler through the fixture's load(), which reports a URL and a load phase
 * for window "main". The tests then check what the handler leaves on the window and in the
 * in-memory backend. Game pages are recognised from the raw query text and are maximised after a
 * one-second sleep. On the first such report only, they also get a server title, hot keys and the
 * global-shortcut plug-in. Other pages get the context-menu script instead. Fixture state persists
 * across loads within a test, so table-driven tests call SetUp() again for each case to start
 * clean.
 */
#include "page_load.h"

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
using namespace std::chrono_literals;

const std::string game = "https://game.example/vost/game.php?";

// Builds the expected window title around a server text and the previous title, in the exact fixed
// wording the handler writes.
std::string title_for(std::string_view server, std::string_view old_title) {
    return "双线" + std::string(server) + "服 - " + std::string(old_title) +
           " - Corvane游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. 2.Alt + A 为老板键. "
           "3.按Ctrl+R键刷新游戏.";
}

// Pins the script's length as well as its text, so a stray character in the leading line feed and
// two blanks, or in the trailing line feed, also fails.
TEST(ContextMenuScript, IsTheListenerStatementBetweenALineFeedWithTwoBlanksAndALineFeed) {
    EXPECT_EQ(context_menu_script.size(), 77u);
    EXPECT_EQ(context_menu_script,
              "\n  window.addEventListener(\"contextmenu\", (e) => e.preventDefault(), false);\n");
}

using PageLoad = ProgramTest;

// The cases mark as game pages only queries whose literal text holds "is_client=1": "is_client=10"
// and "xis_client=1" still match, while a capital key, a percent-escaped digit or text after '#'
// does not.
TEST_F(PageLoad, TellsTheGamePageByTheUndecodedTextOfTheQuery) {
    const struct {
        std::string url;
        bool game_page;
    } cases[] = {
        {game + "a=1&is_client=1&domain=s12", true},
        {game + "is_client=10", true},
        {game + "xis_client=1", true},
        {game + "IS_CLIENT=1", false},
        {game + "is_client=%31", false},
        {"https://game.example/vost/game.php#is_client=1", false},
        {game + "a=1#is_client=1", false},
        {"https://game.example/vost/client/login.php", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Resets the fixture so window flags and evaluated scripts from the previous case do not
        // carry over.
        SetUp();
        load(c.url);
        EXPECT_EQ(main().maximized, c.game_page);
        EXPECT_EQ(main().maximizable, c.game_page);
        EXPECT_EQ(main().resizable, c.game_page);
        // A game page gets no context-menu script, so an empty script list goes together with the
        // three game-page flags.
        EXPECT_EQ(main().evaluated_scripts.empty(), c.game_page);
    }
}

// Each load report, Started and Finished alike, evaluates the script again, giving two copies for
// two reports and no sleep at all.
TEST_F(PageLoad, OtherPagesGetTheContextMenuScriptOnEveryReport) {
    const auto login = "https://game.example/vost/client/login.php";
    load(login, vemmel::PageLoadInfo::Phase::Started);
    load(login, vemmel::PageLoadInfo::Phase::Finished);
    EXPECT_THAT(main().evaluated_scripts,
                ElementsAre(std::string(context_menu_script), std::string(context_menu_script)));
    EXPECT_THAT(backend->sleeps(), IsEmpty());
    EXPECT_FALSE(main().maximizable);
    EXPECT_FALSE(main().resizable);
}

// Every game-page report, not just the first, runs one sleep of one second followed by the three
// window steps.
TEST_F(PageLoad, TheGamePageSleepsOneSecondThenMaximisesInOrder) {
    load(game + "is_client=1&domain=s12", vemmel::PageLoadInfo::Phase::Started);
    load(game + "is_client=1&domain=s12", vemmel::PageLoadInfo::Phase::Finished);
    EXPECT_THAT(backend->sleeps(), ElementsAre(1s, 1s));

    std::vector<std::string> steps;
    // Keeps only the four operations of interest, since the backend log also holds title, hot-key
    // and other calls made between them.
    for (const auto& line : backend->operations()) {
        if (line == "sleep 1000ms" || line == "set_maximizable main" || line == "maximize main" ||
            line == "set_resizable main") {
            steps.push_back(line);
        }
    }
    EXPECT_THAT(steps, ElementsAre("sleep 1000ms", "set_maximizable main", "maximize main",
                                   "set_resizable main", "sleep 1000ms", "set_maximizable main",
                                   "maximize main", "set_resizable main"));
}

// Unlike page detection, the title reads the decoded query. Names and values are percent-decoded,
// '+' becomes a blank, and the first domain pair wins. Lowercase s characters are dropped, so
// "ss1s" gives "1" while "S3" keeps its capital. An empty domain still yields a title, with an
// empty server text.
TEST_F(PageLoad, TitlesTheWindowWithTheFirstDomainPairWithoutItsLowerCaseS) {
    const struct {
        std::string query;
        std::string server;
    } cases[] = {
        {"is_client=1&domain=s12", "12"},         {"is_client=1&domain=ss1s", "1"},
        {"is_client=1&domain=S3", "S3"},          {"is_client=1&domain=", ""},
        {"is_client=1&dom%61in=s7", "7"},         {"is_client=1&domain=s+1", " 1"},
        {"is_client=1&domain=s5&domain=s6", "5"}, {"domain=s%E6%9C%8D&is_client=1", "服"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        SetUp();
        load(game + c.query);
        EXPECT_EQ(main().title, title_for(c.server, "Velstrand"));
        EXPECT_TRUE(SET_UP_DONE);
    }
}

// Spells the title for server 12 byte by byte, so an encoding change in title_for or in the source
// file cannot hide a mismatch.
TEST_F(PageLoad, TheTitleForServer12IsExactlyTheseBytes) {
    load(game + "is_client=1&domain=s12");
    EXPECT_EQ(main().title,
              "\xE5\x8F\x8C\xE7\xBA\xBF"
              "12"
              "\xE6\x9C\x8D - Velstrand - Corvane\xE6\xB8\xB8\xE6\x88\x8F   |   "
              "\xE5\xB0\x8F\xE6\x8F\x90\xE7\xA4\xBA\xEF\xBC\x9A"
              "1.F11\xE9\x94\xAE\xE8\xBF\x9B\xE5\x85\xA5\xE5\x85\xA8\xE5\xB1\x8F/"
              "Esc\xE9\x94\xAE\xE5\x8F\x96\xE6\xB6\x88\xE5\x85\xA8\xE5\xB1\x8F. "
              "2.Alt + A \xE4\xB8\xBA\xE8\x80\x81\xE6\x9D\xBF\xE9\x94\xAE. "
              "3.\xE6\x8C\x89"
              "Ctrl+R\xE9\x94\xAE\xE5\x88\xB7\xE6\x96\xB0\xE6\xB8\xB8\xE6\x88\x8F.");
}

TEST_F(PageLoad, TheOneTimeStepsRunOnTheFirstGamePageReportOnly) {
    load(game + "is_client=1&domain=s12");
    const auto first_title = main().title;
    // The first game page registers these three keys in this order and adds the global-shortcut
    // plug-in after the other four.
    EXPECT_THAT(backend->hot_keys(), ElementsAre("Escape", "F11", "Alt+KeyA"));
    EXPECT_THAT(shell().plugin_names(),
                ElementsAre("notification", "positioner", "dialog", "shell", "global-shortcut"));

    // Restoring the window shows that the next game-page report maximises again even though the
    // one-time steps are done.
    main().maximized = false;  // the user restored the window
    // Neither a Finished report nor a new domain retitles the window; the title built from s12
    // stays.
    load(game + "is_client=1&domain=s99", vemmel::PageLoadInfo::Phase::Finished);
    load(game + "is_client=1&domain=s98");
    EXPECT_EQ(main().title, first_title);
    EXPECT_TRUE(main().maximized);
    const auto operations = backend->operations();
    // Counting operations shows that the title and the F11 registration each ran once across three
    // game-page reports.
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "title main"), 1);
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "register_hot_key F11"), 1);

    // Later login pages leave the window maximisable and resizable.
    load("https://game.example/vost/client/login.php");
    EXPECT_TRUE(main().maximizable);
    EXPECT_TRUE(main().resizable);
}

// The one-time steps are spent on the first game page even when it has no domain: no title call
// happens then or later, yet the hot keys are still registered.
TEST_F(PageLoad, AFirstGamePageWithoutDomainLeavesTheTitleForTheRun) {
    load(game + "is_client=1");
    load(game + "is_client=1&domain=s12");
    EXPECT_EQ(main().title, "Velstrand");
    EXPECT_FALSE(backend->was_called("title"));
    EXPECT_THAT(backend->hot_keys(), ElementsAre("Escape", "F11", "Alt+KeyA"));
}

// Taking F11 in the backend before the first game page makes its registration fail after Escape
// was already registered.
TEST_F(PageLoad, AKeyHeldElsewhereGivesOneErrorLineAndNoHotKeysForTheRun) {
    backend->take_hot_key(*vemmel::HotKey::parse("f11"));
    ::testing::internal::CaptureStderr();
    load(game + "is_client=1&domain=s12");
    load(game + "is_client=1&domain=s12");
    // The second game-page report adds nothing to stderr, so the failure is written exactly once.
    const auto written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "key taken: F11\n");
    EXPECT_TRUE(SET_UP_DONE);
    EXPECT_EQ(main().title, title_for("12", "Velstrand"));
    EXPECT_THAT(backend->hot_keys(), IsEmpty());
    // Escape was registered once and is no longer active afterwards, so pressing it is not
    // handled, and the global-shortcut plug-in is left out of the shell's list.
    EXPECT_FALSE(backend->press_hot_key(*vemmel::HotKey::parse("escape")));
    const auto operations = backend->operations();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "register_hot_key Escape"), 1);
    EXPECT_THAT(shell().plugin_names(),
                ElementsAre("notification", "positioner", "dialog", "shell"));
}

// A registration failure from the backend is written to stderr with the backend's own text, and
// setup still counts as done.
TEST_F(PageLoad, AFailingPlatformGrabIsWrittenAsItsOwnText) {
    backend->fail("register_hot_key");
    ::testing::internal::CaptureStderr();
    load(game + "is_client=1");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "injected failure: register_hot_key\n");
    EXPECT_TRUE(SET_UP_DONE);
}

using PageLoadDeathTest = ProgramDeathTest;

// Each failing window call ends the process with exit code 101 and a message naming a failed
// result, the handler's source file and the backend's text. The login page is used for eval_script
// because only non-game pages evaluate it. A domain is given for the title calls because without
// one no title is set.
TEST_F(PageLoadDeathTest, FailedWindowOperationsStopInModulePageLoad) {
    const struct {
        const char* operation;
        std::string url;
    } cases[] = {
        {"set_maximizable", game + "is_client=1"},
        {"maximize", game + "is_client=1"},
        {"set_resizable", game + "is_client=1"},
        {"title", game + "is_client=1&domain=s1"},
        {"set_title", game + "is_client=1&domain=s1"},
        {"eval_script", "https://game.example/vost/client/login.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        backend->fail(c.operation);
        EXPECT_EXIT(load(c.url), ::testing::ExitedWithCode(101),
                    ::testing::AllOf(HasSubstr("failed result"), HasSubstr("app/page_load.cpp"),
                                     HasSubstr(std::string("injected failure: ") + c.operation)));
        // Clears the injected failure so the next case fails only on its own operation.
        backend->succeed(c.operation);
    }
}

}  // namespace
}  // namespace velstrand
