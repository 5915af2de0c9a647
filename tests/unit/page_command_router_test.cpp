/*
 * Tests how commands sent by a page are parsed, checked against the access authority for the
 * calling page and frame, handed to plug-ins, and answered. PageCommands builds the program's
 * application with a RecordingPlugin registered under the name "dialog", over an in-memory backend
 * and a running loop. start() rebuilds all of it with a changed context. Tests outside the fixture
 * cover command-name splitting, the rule that a CommandReply answers exactly once, and a handler
 * that throws.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/calling_origin.h"
#include "build_settings.h"
#include "config.h"
#include "grants.h"
#include "ipc/router.h"
#include "lib.h"
#include "testing/memory_backend.h"
#include "testing/running_loop.h"
#include "vemmel/access.h"
#include "vemmel/local_origin.h"
#include "vemmel/permissions.h"

namespace velstrand {
namespace {

using vemmel::PageAnswer;
using vemmel::testing::MemoryBackend;
using Frame = MemoryBackend::Frame;

// A plug-in that takes one command and remembers what reached it.
class RecordingPlugin : public vemmel::Plugin {
  public:
    // Holds the name it registers under and the one command it answers.
    RecordingPlugin(std::string name, std::string command)
        : name_(std::move(name)), command_(std::move(command)) {}
    std::string_view name() const override { return name_; }
    // Records every command it is offered, with the grant count and the caller's origin, before
    // checking the name, so a test can see declined calls too. It answers "done" only for its own
    // command and returns false for any other.
    bool handle_command(std::string_view command, vemmel::PageCommandCall& call) override {
        calls.emplace_back(command);
        grants = call.grants().size();
        origin = call.page().origin;
        if (command != command_) {
            return false;
        }
        call.reply().answer("done");
        return true;
    }
    std::vector<std::string> calls;
    std::size_t grants = 0;
    vemmel::PageOrigin origin;

  private:
    std::string name_;
    std::string command_;
};

// Flattens an optional answer into one string: a marker when no answer came, the value dumped
// inside a marker on success, or the bare error text. One EXPECT_EQ can then compare error text
// and still show what came instead.
std::string error_of(const std::optional<PageAnswer>& answer) {
    if (!answer) {
        return "<no answer>";
    }
    return answer->ok() ? "<value " + answer->value().dump() + ">" : answer->error().text;
}

class PageCommands : public ::testing::Test {
  protected:
    void SetUp() override { start(make_context()); }

    // The running loop is reset before the backend and application it was built over are replaced.
    // dialog keeps a raw pointer to the plug-in after ownership passes to the builder. value()
    // requires the build to succeed. Each start puts the main window back at the login page.
    void start(vemmel::ShellContext context) {
        loop.reset();
        backend = std::make_shared<MemoryBackend>();
        auto builder = make_builder();
        auto plugin = std::make_unique<RecordingPlugin>("dialog", "message");
        dialog = plugin.get();
        builder.plugin(std::move(plugin));
        builder.backend(backend);
        app.emplace(std::move(builder).build(std::move(context)).value());
        loop.emplace(*app, backend);
        at(login);
    }
    // Sets the main window's address, which decides the calling origin of the next invoke.
    void at(std::string address) { backend->window("main").url = std::move(address); }

    const std::string login = game_address("/vost/client/login.php");
    const std::string game = game_address("/vost/client/game.php?is_client=1&domain=s7");
    const std::string local = std::string(vemmel::local_origin) + "/index.html";
    std::shared_ptr<MemoryBackend> backend;
    std::optional<vemmel::Application> app;
    std::optional<vemmel::testing::RunningLoop> loop;
    RecordingPlugin* dialog = nullptr;
};

// dialog|message is allowed from the login, game and local pages. Unknown commands of a granted
// plug-in answer "not found". window and positioner commands pass the access check but fail
// argument checks, because only "message" is sent. global-shortcut register passes but its plug-in
// is not loaded. Other schemes, subdomains, foreign hosts, case changes and extra bars are refused
// by the access check. Unknown plain commands are "not found" from any origin, including the empty
// name.
TEST_F(PageCommands, RouteEachKindOfCommandToItsAnswer) {
    struct Case {
        std::string page;
        const char* command;
        const char* answer;  // error text; nullptr for the plug-in's "done"
    };
    const Case cases[] = {
        {login, "plugin:dialog|message", nullptr},
        {game, "plugin:dialog|message", nullptr},
        {local, "plugin:dialog|message", nullptr},
        {login, "plugin:dialog|ask", "Command ask not found"},
        {login, "plugin:dialog|message|extra",
         "Command plugin:dialog|message|extra not allowed by ACL"},
        {login, "plugin:window|set_title",
         "invalid args `title` for command `set_title`: command set_title missing required key "
         "title"},
        {login, "plugin:nowhere|x", "Command plugin:nowhere|x not allowed by ACL"},
        {login, "plugin:global-shortcut|register", "plugin global-shortcut not found"},
        {login, "plugin:positioner|move_window",
         "invalid args `position` for command `move_window`: command move_window missing "
         "required key position"},
        {login, "plugin:window|set_size", "Command plugin:window|set_size not allowed by ACL"},
        {local, "plugin:shell|execute", "Command plugin:shell|execute not allowed by ACL"},
        {login, "plugin:global-shortcut|unregister_all",
         "Command plugin:global-shortcut|unregister_all not allowed by ACL"},
        {login, "plugin:nothing|at_all", "Command plugin:nothing|at_all not allowed by ACL"},
        {login, "plugin:dialog", "Command plugin:dialog not allowed by ACL"},
        {login, "plugin:", "Command plugin: not allowed by ACL"},
        {login, "plugin:Dialog|message", "Command plugin:Dialog|message not allowed by ACL"},
        {"http://" + std::string(build_settings::game_host) + "/", "plugin:dialog|message",
         "Command plugin:dialog|message not allowed by ACL"},
        {"https://sub." + std::string(build_settings::game_host) + "/", "plugin:dialog|message",
         "Command plugin:dialog|message not allowed by ACL"},
        {"https://elsewhere.example/", "plugin:dialog|message",
         "Command plugin:dialog|message not allowed by ACL"},
        {login, "greet2", "Command greet2 not found"},
        {login, "Greet", "Command Greet not found"},
        {login, "", "Command  not found"},
        {game, " ", "Command   not found"},
        {"https://elsewhere.example/", "unknown|x", "Command unknown|x not found"},
    };
    for (const auto& c : cases) {
        at(c.page);
        // Every case sends the same argument object, {"message": "hi"}.
        const auto answer = backend->invoke("main", c.command, {{"message", "hi"}});
        if (c.answer == nullptr) {
            ASSERT_TRUE(answer && answer->ok()) << c.command << ": " << error_of(answer);
            EXPECT_EQ(answer->value(), "done");
        } else {
            EXPECT_EQ(error_of(answer), c.answer) << c.command << " from " << c.page;
        }
    }
}

// The first injected user script carries the bridge's global name and its request event, so the
// bridge is installed before any plug-in script.
TEST_F(PageCommands, InjectTheCoreBridgeBeforeThePluginScripts) {
    const auto& scripts = backend->window("main").setup.user_scripts;
    ASSERT_FALSE(scripts.empty());
    EXPECT_NE(scripts.front().find("__VEMMEL__"), std::string::npos);
    EXPECT_NE(scripts.front().find("vemmel:ipc-request"), std::string::npos);
}

// From the local page, exactly one grant matched, the plug-in sees a local caller, and it receives
// only the command part "message".
TEST_F(PageCommands, HandTheMatchedGrantsAndTheCallerToThePlugin) {
    at(local);
    ASSERT_TRUE(backend->invoke("main", "plugin:dialog|message")->ok());
    EXPECT_EQ(dialog->grants, 1u);
    EXPECT_TRUE(dialog->origin.is_local());
    EXPECT_THAT(dialog->calls, ::testing::ElementsAre("message"));
}

// A refused command is never offered to the plug-in at all.
TEST_F(PageCommands, NeverRunARefusedCommand) {
    at("https://elsewhere.example/");
    (void)backend->invoke("main", "plugin:dialog|message");
    EXPECT_TRUE(dialog->calls.empty());
}

// Same-origin, srcdoc and about:blank frames share the game page's origin and are allowed. A
// foreign frame, an opaque one, a data frame, an opaque srcdoc frame, a frame whose origin does
// not match its address, and a path given as an origin are all refused. The plain greet command
// still answers each of those frames, because it needs no grant here.
TEST_F(PageCommands, CheckAFrameOfAnotherOriginAgainstItsOwnOriginAndAnOpaqueOneAgainstNone) {
    at(game);
    const auto game_origin = vemmel::detail::serialised_origin(game);
    const Frame same_origin{game_address("/vost/frame.html"), game_origin};
    const Frame srcdoc{"about:srcdoc", game_origin};
    const Frame blank{"about:blank", game_origin};
    const Frame advert{"https://ads.example/banner.html", "https://ads.example"};
    const Frame sandboxed{game_address("/vost/frame.html"), "null"};
    const Frame data{"data:text/html,<p>hi</p>", "null"};
    const Frame sandboxed_srcdoc{"about:srcdoc", "null"};
    const Frame lying{"https://ads.example/banner.html", "https://ads.example.invalid"};
    const Frame not_an_origin{game_address("/vost/frame.html"), game_address("/vost/")};
    for (const auto& frame : {same_origin, srcdoc, blank}) {
        EXPECT_TRUE(backend->invoke("main", "plugin:dialog|message", {}, frame)->ok())
            << frame.address;
    }
    for (const auto& frame : {advert, sandboxed, data, sandboxed_srcdoc, lying, not_an_origin}) {
        EXPECT_EQ(error_of(backend->invoke("main", "plugin:dialog|message", {}, frame)),
                  "Command plugin:dialog|message not allowed by ACL")
            << frame.address << " of " << frame.origin;
        EXPECT_EQ(backend->invoke("main", "greet", {{"name", "ad"}}, frame)->value(), "ad");
    }
    // A game-host frame inside a foreign page keeps the game host's grants.
    at("https://elsewhere.example/");
    const Frame game_frame{game, game_origin};
    EXPECT_TRUE(backend->invoke("main", "plugin:dialog|message", {}, game_frame)->ok());
}

// With no frame, or a frame of the page's own origin, the caller is the page. A frame of another
// origin gives that origin. A "null" or empty origin is Opaque and keeps the frame's address. A
// local frame on the local page keeps the full page address, but on a foreign page it gives just
// local_origin.
TEST_F(PageCommands, ResolveTheCallingOriginOfEachKindOfFrame) {
    using Kind = vemmel::PageOrigin::Kind;
    using vemmel::detail::SendingFrame;
    struct Case {
        std::string page;
        std::optional<SendingFrame> frame;
        Kind kind;
        std::string address;
    };
    const std::string ads = "https://ads.example/banner.html";
    const Case cases[] = {
        {game, std::nullopt, Kind::Remote, game},
        {game, SendingFrame{game, vemmel::detail::serialised_origin(game)}, Kind::Remote, game},
        {game, SendingFrame{"about:srcdoc", vemmel::detail::serialised_origin(game)}, Kind::Remote,
         game},
        {game, SendingFrame{ads, "https://ads.example"}, Kind::Remote, "https://ads.example"},
        {game, SendingFrame{game, "null"}, Kind::Opaque, game},
        {game, SendingFrame{"data:text/html,x", "null"}, Kind::Opaque, "data:text/html,x"},
        {game, SendingFrame{ads, ""}, Kind::Opaque, ads},
        {local, SendingFrame{local, std::string(vemmel::local_origin)}, Kind::Local, local},
        {local, SendingFrame{ads, "https://ads.example"}, Kind::Remote, "https://ads.example"},
        {"https://elsewhere.example/", SendingFrame{local, std::string(vemmel::local_origin)},
         Kind::Local, std::string(vemmel::local_origin)},
        // A top document with an opaque origin shares it with no frame.
        {"data:text/html,x", SendingFrame{"data:text/html,x", "null"}, Kind::Opaque,
         "data:text/html,x"},
        {"about:blank", std::nullopt, Kind::Remote, "about:blank"},
    };
    for (const auto& c : cases) {
        const auto origin =
            vemmel::detail::calling_origin(c.page, c.frame, vemmel::shell_registered_schemes);
        const auto frame = c.frame ? c.frame->address + " of " + c.frame->origin : "no frame";
        EXPECT_EQ(origin.kind, c.kind) << c.page << ", " << frame;
        EXPECT_EQ(origin.address, c.address) << c.page << ", " << frame;
    }
}

// Bad JSON, non-objects, a missing or non-string name, invalid UTF-8 or a lone surrogate, a bytes
// body that is not a list of 0..255, nesting beyond 256, and 17 << 20 = 17,825,792 bytes against
// the 16,777,216 limit are each refused. Names with empty parts fail the access check. The NUL
// name must fail, but its text is not checked. The plug-in is never called and the window
// survives.
TEST_F(PageCommands, AnswerBadInputWithAnErrorAndChangeNothing) {
    const std::string deep(1'000'000, '[');
    const std::string huge =
        R"({"cmd":"greet","args":{"name":")" + std::string(17 << 20, 'x') + R"("}})";
    const std::pair<std::string, const char*> cases[] = {
        {"", "malformed page command: not JSON text in UTF-8"},
        {"not json", "malformed page command: not JSON text in UTF-8"},
        {"{\"cmd\":\"greet\"", "malformed page command: not JSON text in UTF-8"},
        {"[1,2]", "malformed page command: not a JSON object"},
        {"\"greet\"", "malformed page command: not a JSON object"},
        {"null", "malformed page command: not a JSON object"},
        {"{}", "malformed page command: no command name"},
        {R"({"cmd":5})", "malformed page command: no command name"},
        {"{\"cmd\":\"gr\xff\xfe\"}", "malformed page command: not JSON text in UTF-8"},
        {R"({"cmd":"greet","args":{"name":"\ud800"}})",
         "malformed page command: not JSON text in UTF-8"},
        {R"({"cmd":"greet","bytes":"abc"})",
         "malformed page command: a bytes body that is not a list of bytes"},
        {R"({"cmd":"greet","bytes":[1,256]})",
         "malformed page command: a bytes body that is not a list of bytes"},
        {R"({"cmd":"greet","bytes":[-1]})",
         "malformed page command: a bytes body that is not a list of bytes"},
        {deep, "malformed page command: nested deeper than 256"},
        {huge, "malformed page command: larger than 16777216 bytes"},
        {R"({"cmd":"plugin:dialog||message|x"})",
         "Command plugin:dialog||message|x not allowed by ACL"},
        {R"({"cmd":"plugin:|message"})", "Command plugin:|message not allowed by ACL"},
        {R"({"cmd":"\u0000"})", nullptr},
    };
    for (const auto& [request, error] : cases) {
        const auto answer = backend->send_page_message("main", request);
        ASSERT_TRUE(answer.has_value()) << request.substr(0, 80);
        ASSERT_FALSE(answer->ok()) << request.substr(0, 80);
        if (error != nullptr) {
            EXPECT_EQ(answer->error().text, error) << request.substr(0, 80);
        }
    }
    EXPECT_TRUE(dialog->calls.empty());
    EXPECT_TRUE(backend->has_window("main"));
}

// Only the vemmel scheme with host localhost, vemmel.localhost or vemmel counts as local,
// regardless of case. Other hosts, other schemes, the form with no "//", and the empty address do
// not. The address is kept exactly as given.
TEST_F(PageCommands, ClassifyOnlyTheShellsOwnSchemeAsLocal) {
    const std::pair<const char*, bool> cases[] = {
        {"vemmel://localhost/index.html", true},
        {"vemmel://localhost", true},
        {"VEMMEL://LOCALHOST/x", true},
        {"vemmel://vemmel.localhost/x", true},
        {"vemmel://vemmel/x", true},
        {"vemmel://other.localhost/x", false},
        {"vemmel://localhost.evil.example/x", false},
        {"https://localhost/index.html", false},
        {"http://vemmel.localhost/", false},
        {"vemmel:localhost", false},
        {"", false},
    };
    for (const auto& [address, is_local] : cases) {
        const auto origin = vemmel::classify_page(address, vemmel::shell_registered_schemes);
        EXPECT_EQ(origin.is_local(), is_local) << address;
        EXPECT_EQ(origin.address, address);
    }
}

// Once the catalogue holds an entry under app_manifest_key, even with an empty manifest, plain
// commands need grants too, so greet is refused.
TEST_F(PageCommands, CheckApplicationCommandsTooWhenTheCatalogueHoldsTheAppManifest) {
    auto catalogue = vemmel::shell_permission_catalogue();
    catalogue.insert(std::string(vemmel::app_manifest_key), vemmel::PermissionManifest{});
    auto context = make_context();
    context.authority =
        std::make_shared<vemmel::AccessAuthority>(std::move(catalogue), make_grant_table().value());
    start(std::move(context));
    EXPECT_EQ(error_of(backend->invoke("main", "greet", {{"name", "x"}})),
              "Command greet not allowed by ACL");
}

// A grant for the full three-part name lets the call through, but the plug-in still receives only
// "message".
TEST_F(PageCommands, PassOnlyTheCommandPartUpToAFurtherBarToThePlugin) {
    vemmel::GrantTable grants;
    grants.allowed["plugin:dialog|message|extra"] = {vemmel::CommandGrant{
        vemmel::GrantOrigin::local(), {vemmel::GlobPattern::compile("*").value()}, {}, {}}};
    auto context = make_context();
    context.authority = std::make_shared<vemmel::AccessAuthority>(
        vemmel::shell_permission_catalogue(), std::move(grants));
    start(std::move(context));
    at(local);
    EXPECT_EQ(backend->invoke("main", "plugin:dialog|message|extra")->value(), "done");
    EXPECT_THAT(dialog->calls, ::testing::ElementsAre("message"));
}

// With no authority, plug-in commands are refused while the plain greet command still runs.
TEST_F(PageCommands, RefusePluginCommandsWithoutAnAuthority) {
    auto context = make_context();
    context.authority = nullptr;
    start(std::move(context));
    EXPECT_EQ(error_of(backend->invoke("main", "plugin:dialog|message")),
              "Command plugin:dialog|message not allowed by ACL");
    EXPECT_EQ(backend->invoke("main", "greet", {{"name", "x"}})->value(), "x");
}

// The "plugin:" prefix matches case by case. The plug-in name runs up to the first bar and the
// command up to the next bar, and anything after is dropped. A name without the prefix is kept
// whole as the command.
TEST(CommandName, SplitsPluginAndCommand) {
    struct Case {
        const char* full;
        bool is_plugin;
        const char* plugin;
        const char* command;
    };
    const Case cases[] = {
        {"plugin:dialog|message", true, "dialog", "message"},
        {"plugin:dialog|message|more", true, "dialog", "message"},
        {"plugin:dialog", true, "dialog", ""},
        {"plugin:|x", true, "", "x"},
        {"plugin:", true, "", ""},
        {"greet", false, "", "greet"},
        {"Plugin:dialog|message", false, "", "Plugin:dialog|message"},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto name = vemmel::detail::parse_command_name(c.full);
        EXPECT_EQ(name.is_plugin, c.is_plugin) << c.full;
        EXPECT_EQ(name.plugin, c.plugin) << c.full;
        EXPECT_EQ(name.command, c.command) << c.full;
    }
}

// A copy shares its answered state with the original, so only the first answer is sent and the
// second is dropped. A reply destroyed without any answer sends the error instead.
TEST(CommandReply, AnswersOnceAndAnswersAForgottenCallWithAnError) {
    std::vector<std::string> sent;
    auto record = [&](PageAnswer answer) {
        sent.push_back(answer.ok() ? answer.value().dump() : "error: " + answer.error().text);
    };
    {
        vemmel::CommandReply reply(record);
        auto copy = reply;
        copy.answer("first");
        reply.answer_error("second");
        EXPECT_TRUE(reply.answered());
    }
    { vemmel::CommandReply forgotten(record); }
    EXPECT_THAT(sent,
                ::testing::ElementsAre("\"first\"", "error: the command ended without an answer"));
}

// The dispatcher's exception becomes the error answer "Command greet failed: " followed by its
// message.
TEST(Router, AnswersAFailingHandlerWithAnError) {
    vemmel::CommandDispatcher throwing = [](vemmel::PageCommandCall) -> bool {
        throw std::runtime_error("boom");
    };
    std::optional<PageAnswer> answer;
    vemmel::detail::route_page_command(
        vemmel::PageMessage{"greet", nlohmann::json::object(), {}},
        vemmel::CommandReply([&](PageAnswer a) { answer = std::move(a); }), nullptr,
        vemmel::detail::RouteTargets{nullptr, &throwing});
    EXPECT_EQ(error_of(answer), "Command greet failed: boom");
}

}  // namespace
}  // namespace velstrand
