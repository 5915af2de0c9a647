/*
 * Checks how the program's plug-ins answer commands sent from the login page of window "main"
 * through the in-memory backend. Each command is queued with invoke_later, and the event loop is
 * turned until it runs out of work. The answer slot is then rendered by shown() as JSON text, an
 * "error: " line or "<no answer>". The backend records dialogs, notifications, started processes
 * and window moves, and can be told to fail a named operation. Each test therefore checks both the
 * page's answer and what reached the desktop, with argument errors naming the argument and the
 * command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "build_settings.h"
#include "program_fixture.h"

namespace velstrand {
namespace {

using namespace std::string_literals;
using nlohmann::json;
using vemmel::FileDialogAnswer;
using vemmel::FileDialogRequest;
using vemmel::MessageBoxRequest;
using vemmel::MessageKind;
using vemmel::PageAnswer;

// Renders an answer for comparison. An absent answer becomes "<no answer>". A success becomes its
// compact JSON dump, so a string keeps its quotes and null prints as null. An error becomes its
// text after "error: ".
std::string shown(const std::optional<PageAnswer>& answer) {
    if (!answer) {
        return "<no answer>";
    }
    return answer->ok() ? answer->value().dump() : "error: " + answer->error().text;
}

// The program's plug-ins answering the login page of window "main".
class PagePlugins : public testing::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Commands come from the login page, so every test runs against that page's address rather
        // than the game page.
        main().url = game_address("/vost/client/login.php");
    }

    // Sends the command as the page's bridge would; the page's answer lands in
    // the result once given.
    vemmel::testing::MemoryBackend::AnswerSlot send(std::string_view command, const json& args) {
        return backend->invoke_later("main", command, args);
    }
    // Sends the command, lets the loop run out of work and answers what the
    // page received by then.
    std::optional<PageAnswer> call(std::string_view command, const json& args = json::object()) {
        // Reading the slot after one turn gives an empty optional when nothing has answered yet,
        // as with a dialog kept open.
        auto answer = send(command, args);
        turn_loop();
        return *answer;
    }
    void turn_loop() { loop->turn(); }
    std::string answer_of(std::string_view command, const json& args = json::object()) {
        return shown(call(command, args));
    }
};

// The plug-ins' page scripts.

TEST_F(PagePlugins, PagesGetTheCoreBridgeAndThenTheFivePluginScriptsInOrder) {
    const auto& scripts = main().setup.user_scripts;
    // Index 0 holds the core bridge; the five plug-in scripts follow in alphabetical order of
    // their namespaces, which the loop checks from index 1.
    ASSERT_EQ(scripts.size(), 6u);
    const char* namespaces[] = {"\"dialog\"", "\"globalShortcut\"", "\"notification\"",
                                "\"positioner\"", "\"shell\""};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& script = scripts[i + 1];
        EXPECT_NE(script.find(std::string("defineProperty(shell, ") + namespaces[i]),
                  std::string::npos)
            << i;
        // Without the shell's global object the script leaves the page alone.
        EXPECT_NE(script.find("if (!shell || !shell.core"), std::string::npos) << i;
    }
}

// The dialog plug-in.

TEST_F(PagePlugins, MessageDialogsShowThePagesTextsWithTheirButtonsAndAnswerTheChoice) {
    // Each case pairs the page's arguments with the request the backend should be shown and the
    // button the user picks.
    struct Case {
        const char* command;
        json args;
        MessageBoxRequest expected;
        bool chosen;
    };
    // The cases show the defaults: a missing or null title becomes "Velstrand" and a missing or
    // null kind becomes Info. message keeps no default OK label and drops cancelLabel, confirm
    // defaults to OK and Cancel, and ask defaults to Yes and No.
    const Case cases[] = {
        {"plugin:dialog|message",
         {{"message", "<b>hi</b>"}},
         {"<b>hi</b>", "Velstrand", MessageKind::Info, std::nullopt, std::nullopt},
         true},
        {"plugin:dialog|message",
         {{"message", "m"},
          {"title", "T"},
          {"kind", "error"},
          {"okLabel", "Fine"},
          {"cancelLabel", "ignored"}},
         {"m", "T", MessageKind::Error, "Fine", std::nullopt},
         false},
        {"plugin:dialog|confirm",
         {{"message", "sure?"}, {"title", nullptr}, {"kind", nullptr}},
         {"sure?", "Velstrand", MessageKind::Info, "OK", "Cancel"},
         true},
        {"plugin:dialog|confirm",
         {{"message", "sure?"}, {"kind", "warning"}, {"okLabel", "Go"}, {"cancelLabel", "Stay"}},
         {"sure?", "Velstrand", MessageKind::Warning, "Go", "Stay"},
         false},
        {"plugin:dialog|ask",
         {{"message", "q"}, {"kind", "info"}},
         {"q", "Velstrand", MessageKind::Info, "Yes", "No"},
         true},
    };
    for (const auto& c : cases) {
        // Queues the single choice that the next shown dialog returns.
        backend->answer_dialogs({c.chosen});
        // The list of shown dialogs grows across cases, so the count before each call is kept to
        // check that exactly one was added.
        const auto before = backend->shown_dialogs().size();
        EXPECT_EQ(answer_of(c.command, c.args), c.chosen ? "true" : "false") << c.command;
        const auto dialogs = backend->shown_dialogs();
        ASSERT_EQ(dialogs.size(), before + 1) << c.command;
        EXPECT_EQ(dialogs.back(), c.expected) << c.command << " " << c.args.dump();
        // A page's dialog belongs to the page's window.
        EXPECT_TRUE(backend->was_called("show_message_dialog " + c.expected.title + " over main"))
            << c.command;
    }
    // The loop was never held up by a modal dialog.
    EXPECT_FALSE(backend->was_called("run_message_dialog"));
}

TEST_F(PagePlugins, AConfirmIsAnsweredOnlyOnceTheUserClosesTheDialog) {
    // Keeps the dialog open so the first turn of the loop finds nothing to answer.
    backend->keep_dialogs_open(true);
    const auto answer = send("plugin:dialog|confirm", {{"message", "sure?"}});
    turn_loop();
    EXPECT_EQ(shown(*answer), "<no answer>");
    ASSERT_EQ(backend->open_dialog_count(), 1u);
    // Closing with true picks the confirm button; the answer only arrives after another turn of
    // the loop.
    backend->close_open_dialogs(true);
    turn_loop();
    EXPECT_EQ(shown(*answer), "true");
}

// Arguments are checked before any dialog is shown. For open and save the whole options object is
// one argument, so a wrong field inside it is reported under `options`. A filter entry lacking
// extensions fails as a whole.
TEST_F(PagePlugins, DialogCommandsWithBadArgumentsAnswerTheReadersErrorAndShowNothing) {
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    const Case cases[] = {
        {"plugin:dialog|message", json::object(),
         "invalid args `message` for command `message`: command message missing required key "
         "message"},
        {"plugin:dialog|confirm",
         {{"message", 7}},
         "invalid args `message` for command `confirm`: invalid type: integer `7`, expected a "
         "string"},
        {"plugin:dialog|ask",
         {{"message", "m"}, {"title", false}},
         "invalid args `title` for command `ask`: invalid type: boolean `false`, expected a "
         "string"},
        {"plugin:dialog|message",
         {{"message", "m"}, {"kind", "fatal"}},
         "invalid args `kind` for command `message`: unknown variant `fatal`, expected one of "
         "`info`, `warning`, `error`"},
        {"plugin:dialog|confirm",
         {{"message", "m"}, {"okLabel", json::array()}},
         "invalid args `okLabel` for command `confirm`: invalid type: sequence, expected a "
         "string"},
        {"plugin:dialog|open",
         {{"options", "x"}},
         "invalid args `options` for command `open`: invalid type: string, expected a map"},
        {"plugin:dialog|open",
         {{"options", {{"multiple", "yes"}}}},
         "invalid args `options` for command `open`: invalid type: string, expected a boolean"},
        {"plugin:dialog|save",
         {{"options", {{"filters", {{{"name", "x"}}}}}}},
         "invalid args `options` for command `save`: expected a sequence of maps with a string "
         "`name` and a sequence of strings `extensions`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_of(c.command, c.args), std::string("error: ") + c.error);
    }
    EXPECT_TRUE(backend->shown_dialogs().empty());
    EXPECT_TRUE(backend->shown_file_dialogs().empty());
}

// A payload of raw bytes instead of a JSON object supplies no named keys, so the first required
// key is reported, with the bytes payload given as the reason.
TEST_F(PagePlugins, ABytesPayloadIsRefusedInTheReadersForm) {
    const auto answer = backend->send_page_message(
        "main", json{{"cmd", "plugin:dialog|message"}, {"bytes", {1, 2}}}.dump());
    EXPECT_EQ(shown(answer),
              "error: invalid args `message` for command `message`: command message expected a "
              "value for key message but the IPC call used a bytes payload");
}

// open answers a single path unless multiple is set, and then a list even for one path. save
// ignores multiple and answers one path. A cancelled dialog answers null.
TEST_F(PagePlugins, FileDialogsCarryThePagesOptionsAndAnswerPathsOrNull) {
    struct Case {
        const char* command;
        json options;
        FileDialogAnswer chosen;
        const char* answer;
    };
    const Case cases[] = {
        {"plugin:dialog|open", json::object(), std::nullopt, "null"},
        {"plugin:dialog|open", json::object(), std::vector<std::string>{"/home/a.txt"},
         R"("/home/a.txt")"},
        {"plugin:dialog|open",
         {{"multiple", true}},
         std::vector<std::string>{"/a", "/b"},
         R"(["/a","/b"])"},
        {"plugin:dialog|open", {{"multiple", true}}, std::vector<std::string>{"/a"}, R"(["/a"])"},
        {"plugin:dialog|save",
         {{"multiple", true}},
         std::vector<std::string>{"/s.png"},
         R"("/s.png")"},
        {"plugin:dialog|save", json::object(), std::nullopt, "null"},
    };
    for (const auto& c : cases) {
        backend->answer_file_dialogs({c.chosen});
        // Each case queues one file-dialog answer and sends its options wrapped under the options
        // key.
        EXPECT_EQ(answer_of(c.command, {{"options", c.options}}), c.answer) << c.options.dump();
    }

    // Every option the page sends is carried into the backend's request field by field, including
    // the filter list.
    answer_of("plugin:dialog|open",
              {{"options",
                {{"title", "Pick"},
                 {"defaultPath", "/tmp"},
                 {"directory", true},
                 {"multiple", true},
                 {"canCreateDirectories", false},
                 {"filters", {{{"name", "Images"}, {"extensions", {"png", "jpg"}}}}}}}});
    FileDialogRequest expected;
    expected.title = "Pick";
    expected.default_path = "/tmp";
    expected.directory = true;
    expected.multiple = true;
    expected.can_create_directories = false;
    expected.filters = {{"Images", {"png", "jpg"}}};
    EXPECT_EQ(backend->shown_file_dialogs().back(), expected);
}

// The notification plug-in.

TEST_F(PagePlugins, ANotificationReachesTheDesktopAsPlainTitleAndBody) {
    // The desktop request carries "Velstrand" as the application name and the page's title and
    // body unaltered. Markup is not stripped, the tag is dropped, and a missing body becomes
    // empty.
    EXPECT_EQ(answer_of("plugin:notification|notify",
                        {{"options", {{"title", "<i>T</i>"}, {"body", "a & b"}, {"tag", "x"}}}}),
              "null");
    EXPECT_EQ(answer_of("plugin:notification|show", {{"options", {{"title", "only"}}}}), "null");
    EXPECT_THAT(
        backend->notifications(),
        ::testing::ElementsAre(vemmel::NotificationRequest{"Velstrand", "<i>T</i>", "a & b"},
                               vemmel::NotificationRequest{"Velstrand", "only", ""}));
}

TEST_F(PagePlugins, ADesktopWithoutANotificationServerAnswersAnError) {
    // Without a notification server the page gets the backend's error, and get_active then lists
    // nothing because nothing was shown.
    backend->fail("show_notification");
    EXPECT_EQ(answer_of("plugin:notification|notify", {{"options", {{"title", "t"}}}}),
              "error: injected failure: show_notification");
    EXPECT_EQ(answer_of("plugin:notification|get_active"), "[]");
}

// An absent options object is reported as the missing title inside it. batch reports the first
// entry lacking a title, here the second, and nothing in that batch is shown.
TEST_F(PagePlugins, NotificationCommandsWithBadArgumentsShowNothing) {
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    const Case cases[] = {
        {"plugin:notification|notify", json::object(),
         "invalid args `options` for command `notify`: command notify missing required key "
         "title"},
        {"plugin:notification|notify",
         {{"options", {{"title", 1.5}}}},
         "invalid args `options` for command `notify`: invalid type: floating point `1.5`, "
         "expected a string"},
        {"plugin:notification|show",
         {{"options", {{"title", "t"}, {"body", {{"a", 1}}}}}},
         "invalid args `options` for command `show`: invalid type: map, expected a string"},
        {"plugin:notification|notify",
         {{"options", {{"title", "t"}, {"id", "7"}}}},
         "invalid args `options` for command `notify`: invalid type: string, expected an "
         "integer"},
        {"plugin:notification|batch", json::object(),
         "invalid args `notifications` for command `batch`: command batch missing required key "
         "notifications"},
        {"plugin:notification|batch",
         {{"notifications", {{{"title", "a"}}, {{"body", "b"}}}}},
         "invalid args `notifications` for command `batch`: command batch missing required key "
         "title"},
        {"plugin:notification|remove_active",
         {{"notifications", {"x"}}},
         "invalid args `notifications` for command `remove_active`: expected a sequence of "
         "integer ids or of maps with an integer `id`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_of(c.command, c.args), std::string("error: ") + c.error);
    }
    EXPECT_TRUE(backend->notifications().empty());
}

// Permission queries answer granted, pending and channel lists are empty, and listener ids count
// up from 1 with each registration. Commands outside the permitted set are refused with an ACL
// error rather than an argument error.
TEST_F(PagePlugins, TheOtherNotificationCommandsAnswerAsADesktopDoes) {
    struct Case {
        const char* command;
        json args;
        const char* answer;
    };
    const Case cases[] = {
        {"plugin:notification|is_permission_granted", json::object(), "true"},
        {"plugin:notification|request_permission", json::object(), R"("granted")"},
        {"plugin:notification|permission_state", json::object(), R"("granted")"},
        {"plugin:notification|check_permissions", json::object(), R"("granted")"},
        {"plugin:notification|get_pending", json::object(), "[]"},
        {"plugin:notification|cancel", {{"notifications", {1}}}, "null"},
        {"plugin:notification|list_channels", json::object(), "[]"},
        {"plugin:notification|create_channel", {{"id", "c"}, {"name", "C"}}, "null"},
        {"plugin:notification|delete_channel", {{"id", "c"}}, "null"},
        {"plugin:notification|register_action_types", {{"types", json::array()}}, "null"},
        {"plugin:notification|register_listener", {{"event", "actionPerformed"}}, "1"},
        {"plugin:notification|register_listener", {{"event", "notification"}}, "2"},
        {"plugin:notification|remove_listener", json::object(),
         "error: Command plugin:notification|remove_listener not allowed by ACL"},
        {"plugin:notification|channels", json::object(),
         "error: Command plugin:notification|channels not allowed by ACL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_of(c.command, c.args), c.answer) << c.command;
    }
}

TEST_F(PagePlugins, ActiveNotificationsAreTheShownOnesUntilThePageRemovesThem) {
    // The first entry keeps its page id 41; the second, sent without an id, is listed with id 2.
    ASSERT_EQ(answer_of("plugin:notification|batch",
                        {{"notifications",
                          {{{"title", "a"}, {"id", 41}}, {{"title", "b"}, {"body", "B"}}}}}),
              "null");
    EXPECT_EQ(answer_of("plugin:notification|get_active"),
              R"([{"body":"","id":41,"title":"a"},{"body":"B","id":2,"title":"b"}])");
    // Removing page id 41 closes backend notification 1, so the backend's numbering is separate
    // from the page's ids.
    EXPECT_EQ(answer_of("plugin:notification|remove_active", {{"notifications", {{{"id", 41}}}}}),
              "null");
    EXPECT_THAT(backend->closed_notifications(), ::testing::ElementsAre(1u));
    // With no notifications argument, remove_active closes every remaining active notification,
    // here backend id 2.
    EXPECT_EQ(answer_of("plugin:notification|remove_active"), "null");
    EXPECT_THAT(backend->closed_notifications(), ::testing::ElementsAre(1u, 2u));
    EXPECT_EQ(answer_of("plugin:notification|get_active"), "[]");
}

// The shell plug-in.

TEST_F(PagePlugins, OpenHandsAValidAddressToXdgOpenAsOneArgument) {
    // Blanks, a semicolon, a tilde and a command substitution all reach the started process inside
    // one argument, unaltered.
    const std::string address = "https://game.example/a b;rm -rf ~?x=$(id)#y";
    EXPECT_EQ(answer_of("plugin:shell|open", {{"path", address}}), "null");
    EXPECT_EQ(answer_of("plugin:shell|open", {{"path", "mailto:help@game.example"}}), "null");
    EXPECT_THAT(backend->started_processes(),
                ::testing::ElementsAre(
                    vemmel::testing::StartedProcess{"xdg-open", {address}},
                    vemmel::testing::StartedProcess{"xdg-open", {"mailto:help@game.example"}}));
}

TEST_F(PagePlugins, OpenRefusesOtherPathsAndBadArgumentsWithoutStartingAnything) {
    // The pattern admits only mailto:, tel:, http: and https: addresses with a word character
    // right after the scheme. File paths, file: URLs, bare program names and javascript: addresses
    // therefore fail it.
    const std::string regex_error =
        "error: Scoped command argument at position 0 was found, but failed regex validation "
        R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
    struct Case {
        json args;
        std::string error;
    };
    const Case cases[] = {
        {{{"path", "/etc/passwd"}}, regex_error},
        {{{"path", "file:///etc/passwd"}}, regex_error},
        {{{"path", "xterm"}}, regex_error},
        {{{"path", "javascript:alert(1)"}}, regex_error},
        // The pattern passes it, but the opener would be handed "https://a".
        {{{"path", "https://a\0/evil"s}},
         "error: cannot start xdg-open: an argument holds a NUL byte"},
        {json::object(),
         "error: invalid args `path` for command `open`: command open missing required key path"},
        {{{"path", 3}},
         "error: invalid args `path` for command `open`: invalid type: integer `3`, expected a "
         "string"},
        {{{"path", "https://game.example/"}, {"with", "firefox"}},
         "error: invalid args `with` for command `open`: opening with a named program is not "
         "supported"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_of("plugin:shell|open", c.args), c.error) << c.args.dump();
    }
    // execute is refused by the permission list, and like every case above it starts no process.
    EXPECT_EQ(answer_of("plugin:shell|execute", {{"program", "sh"}}),
              "error: Command plugin:shell|execute not allowed by ACL");
    EXPECT_TRUE(backend->started_processes().empty());
}

TEST_F(PagePlugins, AFailedStartOfXdgOpenIsThePagesError) {
    // A failed start reaches the page as the backend's own error text.
    backend->fail("start_process");
    EXPECT_EQ(answer_of("plugin:shell|open", {{"path", "https://game.example/"}}),
              "error: injected failure: start_process");
}

// The positioner plug-in.

TEST_F(PagePlugins, MoveWindowPlacesTheCallersWindowOnItsMonitorByNumberOrName) {
    // With the monitor at (100,50) sized 1365x767 and the window's outer size 616x469, the
    // right-edge x is 100+1365-616=849 and the bottom y is 50+767-469=348. Centring gives x
    // 100+(1365-616)/2=474 after truncating 374.5, and y 50+(767-469)/2=199.
    main().monitor = vemmel::Monitor{{100, 50}, {1365, 767}, 1.0};
    const auto outer = *backend->outer_size(backend->id_of("main"));
    ASSERT_EQ(outer, (vemmel::Size{616, 469}));
    struct Case {
        json position;
        vemmel::Position expected;
    };
    // Numbers 0 to 8 follow the name order listed in the error messages below, so 4 is TopCenter,
    // 6 LeftCenter, 7 RightCenter and 8 Center. Names must match with their exact capitals.
    const Case cases[] = {
        {0, {100, 50}},
        {"TopLeft", {100, 50}},
        {1, {849, 50}},
        {2, {100, 348}},
        {3, {849, 348}},
        {4, {474, 50}},
        {"BottomCenter", {474, 348}},
        {6, {100, 199}},
        {7, {849, 199}},
        {8, {474, 199}},
        {"Center", {474, 199}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_of("plugin:positioner|move_window", {{"position", c.position}}), "null");
        EXPECT_EQ(main().position, c.expected) << c.position.dump();
    }
}

TEST_F(PagePlugins, MoveWindowWithABadPositionLeavesTheWindowWhereItIs) {
    // The starting position is checked once at the end, after every refused call.
    main().position = {7, 9};
    struct Case {
        json args;
        const char* error;
    };
    const Case cases[] = {
        {json::object(),
         "invalid args `position` for command `move_window`: command move_window missing "
         "required key position"},
        {{{"position", 9}},
         "invalid args `position` for command `move_window`: invalid value: integer `9`, "
         "expected 0 to 8 or one of `TopLeft`, `TopRight`, `BottomLeft`, `BottomRight`, "
         "`TopCenter`, `BottomCenter`, `LeftCenter`, `RightCenter`, `Center`"},
        {{{"position", -1}},
         "invalid args `position` for command `move_window`: invalid value: integer `-1`, "
         "expected 0 to 8 or one of `TopLeft`, `TopRight`, `BottomLeft`, `BottomRight`, "
         "`TopCenter`, `BottomCenter`, `LeftCenter`, `RightCenter`, `Center`"},
        {{{"position", "center"}},
         "invalid args `position` for command `move_window`: unknown variant `center`, "
         "expected 0 to 8 or one of `TopLeft`, `TopRight`, `BottomLeft`, `BottomRight`, "
         "`TopCenter`, `BottomCenter`, `LeftCenter`, `RightCenter`, `Center`"},
        {{{"position", 1.5}},
         "invalid args `position` for command `move_window`: invalid type: floating point "
         "`1.5`, expected an integer or a string"},
    };
    // Out-of-range integers and unknown or lower-case names are invalid values, while a fraction
    // is the wrong type altogether.
    for (const auto& c : cases) {
        EXPECT_EQ(answer_of("plugin:positioner|move_window", c.args),
                  std::string("error: ") + c.error);
    }
    // A failed monitor lookup is answered as an error, and the window is not moved.
    backend->fail("current_monitor");
    EXPECT_EQ(answer_of("plugin:positioner|move_window", {{"position", 8}}),
              "error: injected failure: current_monitor");
    EXPECT_EQ(main().position, (vemmel::Position{7, 9}));
}

}  // namespace
}  // namespace velstrand
