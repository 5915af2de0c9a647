/*
 * Drives the greet command through the whole program on the in-memory platform, using the
 * ProgramTest fixture whose loop is already running. At the end it calls command_shim directly.
 * Each test sends commands as window "main" would and reads the answer: the name comes back
 * unchanged, malformed arguments come back as fixed error texts, and command names must match byte
 * for byte.
 */
#include <gtest/gtest.h>

#include "config.h"
#include "lib.h"
#include "program_fixture.h"
#include "testing/memory_backend.h"

namespace velstrand {
namespace {

using vemmel::testing::MemoryBackend;

// The program on the in-memory platform, its loop running.
class Greet : public velstrand::testing::ProgramTest {};

// Greet answers from the game host, the local page and any other address alike, and ignores an
// extra key in the arguments.
TEST_F(Greet, AnswersTheNameUnchangedFromEveryPage) {
    for (const auto& page :
         {game_address("/vost/client/login.php"), std::string("vemmel://localhost/index.html"),
          std::string("https://elsewhere.example/")}) {
        backend->window("main").url = page;
        // Empty, padded, quoted, escaped and non-ASCII names all come back byte for byte.
        for (const auto* name : {"世界", "", "Ada", "  spaced  ", "a\"b\\c\n"}) {
            const auto answer = backend->invoke("main", "greet", {{"name", name}, {"extra", 1}});
            ASSERT_TRUE(answer && answer->ok()) << page;
            EXPECT_EQ(answer->value(), name) << page;
        }
    }
}

TEST_F(Greet, AnswersArgumentErrorsWithTheReadersTexts) {
    const std::string prefix = "invalid args `name` for command `greet`: ";
    // Anything that is not an object with a lowercase "name" key reads as a missing key. A present
    // key of the wrong JSON type gets an error naming that type, and its value where it has one.
    const std::pair<nlohmann::json, std::string> cases[] = {
        {nlohmann::json::object(), "command greet missing required key name"},
        {{{"Name", "x"}}, "command greet missing required key name"},
        {nlohmann::json::array({"x"}), "command greet missing required key name"},
        {"x", "command greet missing required key name"},
        {nullptr, "command greet missing required key name"},
        {{{"name", 5}}, "invalid type: integer `5`, expected a borrowed string"},
        {{{"name", -12}}, "invalid type: integer `-12`, expected a borrowed string"},
        {{{"name", 2.5}}, "invalid type: floating point `2.5`, expected a borrowed string"},
        {{{"name", true}}, "invalid type: boolean `true`, expected a borrowed string"},
        {{{"name", false}}, "invalid type: boolean `false`, expected a borrowed string"},
        {{{"name", nullptr}}, "invalid type: unit value, expected a borrowed string"},
        {{{"name", nlohmann::json::array({"a"})}},
         "invalid type: sequence, expected a borrowed string"},
        {{{"name", {{"first", "a"}}}}, "invalid type: map, expected a borrowed string"},
    };
    for (const auto& [args, reason] : cases) {
        const auto answer = backend->invoke("main", "greet", args);
        ASSERT_TRUE(answer && !answer->ok()) << args.dump();
        EXPECT_EQ(answer->error().text, prefix + reason) << args.dump();
    }
}

TEST_F(Greet, RefusesABytesPayload) {
    // The message carries a "bytes" field instead of JSON arguments, and the refusal names that
    // payload.
    const auto answer =
        backend->send_page_message("main", R"({"cmd":"greet","bytes":[110,97,109,101]})");
    ASSERT_TRUE(answer && !answer->ok());
    EXPECT_EQ(answer->error().text,
              "invalid args `name` for command `greet`: command greet expected a value for key "
              "name but the IPC call used a bytes payload");
}

TEST_F(Greet, TreatsNamesThatDifferInAnyByteAsUnknown) {
    // A change of case, surrounding spaces, a shorter or longer name, or an accented letter each
    // make a different command.
    for (const auto* command : {"Greet", "GREET", "greet ", " greet", "gree", "greets", "grëet"}) {
        const auto answer = backend->invoke("main", command, {{"name", "x"}});
        ASSERT_TRUE(answer && !answer->ok()) << command;
        EXPECT_EQ(answer->error().text, "Command " + std::string(command) + " not found");
    }
}

TEST_F(Greet, GivesTwoCallsInARowIndependentAnswers) {
    EXPECT_EQ(backend->invoke("main", "greet", {{"name", "one"}})->value(), "one");
    // The failing call in the middle leaves nothing behind that changes the third answer.
    EXPECT_EQ(backend->invoke("main", "greet", {{"name", 1}})->ok(), false);
    EXPECT_EQ(backend->invoke("main", "greet", {{"name", "two"}})->value(), "two");
}

TEST(CommandShim, PassesACopyOfTheCallToTheDispatcher) {
    std::optional<vemmel::PageAnswer> answer;
    // The call is const, so command_shim takes it without consuming it. The reply lambda stores
    // the answer, which is already set when the shim returns.
    const vemmel::PageCommandCall call(
        vemmel::PageMessage{"greet", nlohmann::json{{"name", "copy"}}, {}},
        vemmel::CommandReply([&](vemmel::PageAnswer a) { answer = std::move(a); }));
    EXPECT_TRUE(command_shim(call));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->value(), "copy");
    // A command other than greet is not the shim's, so it returns false.
    EXPECT_FALSE(command_shim(
        vemmel::PageCommandCall(vemmel::PageMessage{"other", nlohmann::json::object(), {}},
                                vemmel::CommandReply([](vemmel::PageAnswer) {}))));
}

}  // namespace
}  // namespace velstrand
