// The shell's built-in plug-ins and page callbacks, reached from the login
// page of window "main" through the program's own grants on the in-memory
// platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/calling_origin.h"
#include "config.h"
#include "lib.h"
#include "program_fixture.h"
#include "testing/memory_backend.h"
#include "vemmel/global_shortcut.h"
#include "vemmel/page_callback.h"

namespace velstrand {
namespace {

using nlohmann::json;
using vemmel::PageAnswer;
using vemmel::testing::MemoryBackend;

// What a page's call came back with, as one JSON value: {"ok": ...} or
// {"error": ...}.
json outcome(const std::optional<PageAnswer>& answer) {
    if (!answer) {
        return "<no answer>";
    }
    return answer->ok() ? json{{"ok", answer->value()}} : json{{"error", answer->error().text}};
}
json ok(json value) {
    return {{"ok", std::move(value)}};
}
json error(std::string text) {
    return {{"error", std::move(text)}};
}

class BuiltinPlugins : public velstrand::testing::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        backend->window("main").url = game_address("/vost/client/login.php");
    }

    json call(std::string_view command, const json& args = json::object(),
              std::optional<MemoryBackend::Frame> frame = std::nullopt) {
        return outcome(backend->invoke("main", command, args, std::move(frame)));
    }
    // The plug-in "global-shortcut" with its own keys; every event of every
    // key lands in `handled`.
    void add_global_shortcuts(std::initializer_list<std::string_view> own = {"f11"}) {
        auto plugin =
            vemmel::GlobalShortcutBuilder()
                .with_shortcuts(own)
                .value()
                .with_handler([this](const vemmel::AppShell&, const vemmel::HotKeyEvent& event) {
                    handled.push_back(event);
                })
                .build();
        ASSERT_TRUE(app->handle().register_plugin(std::move(plugin)).ok());
    }
    std::vector<vemmel::HotKeyEvent> handled;
    std::vector<std::string>& scripts() { return backend->window("main").evaluated_scripts; }
    // Scripts the shell tried to run in a document of window "main".
    std::ptrdiff_t evaluations() const {
        return std::ranges::count(backend->operations(), std::string("eval_in_document main"));
    }
};

TEST_F(BuiltinPlugins, AreReachedAfterTheAccessCheckButAreNotApplicationPlugins) {
    const struct {
        std::string command;
        json expected;
    } cases[] = {
        {"plugin:app|name", ok("Velstrand")},
        {"plugin:app|version", ok("1.2.5")},
        {"plugin:app|vemmel_version", ok("0.1.0")},
        {"plugin:app|app_hide", error("Command plugin:app|app_hide not allowed by ACL")},
        {"plugin:window|title", ok("Velstrand")},
        {"plugin:window|set_size", error("Command plugin:window|set_size not allowed by ACL")},
        {"plugin:window|close", error("Command plugin:window|close not allowed by ACL")},
        {"plugin:image|new", error("Command new not found")},
        {"plugin:menu|new", error("Command new not found")},
        {"plugin:tray|new", error("Command new not found")},
        {"plugin:resources|close", error("Command close not found")},
        {"plugin:webview|create_webview",
         error("Command plugin:webview|create_webview not allowed by ACL")},
        {"plugin:global-shortcut|register", error("plugin global-shortcut not found")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.command), c.expected) << c.command;
    }
    EXPECT_THAT(app->handle().plugin_names(),
                ::testing::ElementsAre("notification", "positioner", "dialog", "shell"));
}

TEST_F(BuiltinPlugins, WindowQueriesAnswerTheCallingWindowsState) {
    auto& main = backend->window("main");
    main.position = {100, 50};
    main.inner_size = {1280, 720};
    main.focused = true;
    main.maximized = true;
    backend->cursor = {7, 9};
    backend->monitor_list = {{"Left", {{0, 0}, {1920, 1080}, 1.0}, false},
                             {"Right", {{1920, 0}, {2560, 1440}, 2.0}, true}};
    main.monitor = vemmel::Monitor{{0, 0}, {1920, 1080}, 1.0};
    const json left = {{"name", "Left"},
                       {"position", {{"x", 0}, {"y", 0}}},
                       {"size", {{"width", 1920}, {"height", 1080}}},
                       {"scaleFactor", 1.0}};
    const json right = {{"name", "Right"},
                        {"position", {{"x", 1920}, {"y", 0}}},
                        {"size", {{"width", 2560}, {"height", 1440}}},
                        {"scaleFactor", 2.0}};
    const struct {
        std::string command;
        json args;
        json expected;
    } cases[] = {
        {"outer_position", {}, ok({{"x", 100}, {"y", 50}})},
        {"inner_position", {}, ok({{"x", 108}, {"y", 81}})},
        {"inner_size", {}, ok({{"width", 1280}, {"height", 720}})},
        {"outer_size", {}, ok({{"width", 1296}, {"height", 759}})},
        {"is_focused", {}, ok(true)},
        {"is_maximized", {}, ok(true)},
        {"is_minimized", {}, ok(false)},
        {"is_fullscreen", {}, ok(false)},
        {"is_decorated", {}, ok(true)},
        {"is_closable", {}, ok(true)},
        {"is_visible", {}, ok(main.visible)},
        {"scale_factor", {}, ok(1.0)},
        {"theme", {}, ok("dark")},  // the program's window asks for the dark theme
        {"cursor_position", {}, ok({{"x", 7}, {"y", 9}})},
        {"available_monitors", {}, ok(json::array({left, right}))},
        {"primary_monitor", {}, ok(right)},
        {"current_monitor", {}, ok(left)},
        {"monitor_from_point", {{"x", 2000}, {"y", 10.5}}, ok(right)},
        {"monitor_from_point", {{"x", -5}, {"y", 0}}, ok(nullptr)},
        {"title", {{"label", "main"}}, ok("Velstrand")},
        {"title", {{"label", "other"}}, error("window not found: other")},
    };
    for (const auto& c : cases) {
        const auto args = c.args.is_null() ? json::object() : c.args;
        EXPECT_EQ(call("plugin:window|" + c.command, args), c.expected) << c.command << args;
    }
}

TEST_F(BuiltinPlugins, WindowCommandsChangeTheWindowOnlyWhenAllowed) {
    EXPECT_EQ(call("plugin:window|set_title", {{"title", "<b>新</b>"}}), ok(nullptr));
    EXPECT_EQ(backend->window("main").title, "<b>新</b>");

    auto& main = backend->window("main");
    main.maximizable = true;
    main.maximized = false;
    EXPECT_EQ(call("plugin:window|internal_toggle_maximize"), ok(nullptr));
    EXPECT_TRUE(main.maximized);
    EXPECT_EQ(call("plugin:window|internal_toggle_maximize"), ok(nullptr));
    EXPECT_FALSE(main.maximized);
    main.maximizable = false;
    EXPECT_EQ(call("plugin:window|internal_toggle_maximize"), ok(nullptr));
    EXPECT_FALSE(main.maximized);

    backend->fail("is_focused");
    EXPECT_EQ(call("plugin:window|is_focused"), error("injected failure: is_focused"));
}

TEST_F(BuiltinPlugins, BadArgumentsGetTheArgumentReadersErrorAndChangeNothing) {
    const std::string title = backend->window("main").title;
    const struct {
        std::string command;
        json args;
        std::string expected;
    } cases[] = {
        {"plugin:window|set_title", json::object(),
         "invalid args `title` for command `set_title`: command set_title missing required key "
         "title"},
        {"plugin:window|set_title",
         {{"title", 5}},
         "invalid args `title` for command `set_title`: invalid type: integer `5`, expected a "
         "string"},
        {"plugin:window|set_title", json::array(),
         "invalid args `title` for command `set_title`: command set_title missing required key "
         "title"},
        {"plugin:window|title",
         {{"label", true}},
         "invalid args `label` for command `title`: invalid type: boolean `true`, expected a "
         "string"},
        {"plugin:window|monitor_from_point",
         {{"x", "1"}, {"y", 0}},
         "invalid args `x` for command `monitor_from_point`: invalid type: string, expected f64"},
        {"plugin:path|join",
         {{"paths", "a"}},
         "invalid args `paths` for command `join`: invalid type: string, expected a sequence"},
        {"plugin:path|join",
         {{"paths", {"a", 1}}},
         "invalid args `paths` for command `join`: invalid type: integer `1`, expected a string"},
        {"plugin:path|resolve_directory",
         {{"directory", -1}},
         "invalid args `directory` for command `resolve_directory`: invalid value: integer `-1`, "
         "expected u32"},
        {"plugin:path|resolve_directory",
         {{"directory", 1.5}},
         "invalid args `directory` for command `resolve_directory`: invalid type: floating point "
         "`1.5`, expected u32"},
        {"plugin:event|listen",
         {{"event", "a b"}, {"handler", 1}},
         "invalid args `event` for command `listen`: Event name must include only alphanumeric "
         "characters, `-`, `/`, `:` and `_`."},
        {"plugin:event|listen",
         {{"event", "a"}, {"handler", nullptr}},
         "invalid args `handler` for command `listen`: invalid type: unit value, expected u32"},
        {"plugin:event|emit_to",
         {{"event", "a"}},
         "invalid args `target` for command `emit_to`: command emit_to missing required key "
         "target"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.command, c.args), error(c.expected)) << c.command << c.args;
    }
    const json bytes = {{"cmd", "plugin:window|set_title"}, {"bytes", {1, 2}}};
    EXPECT_EQ(outcome(backend->send_page_message("main", bytes.dump())),
              error("invalid args `label` for command `set_title`: command set_title expected a "
                    "value for key label but the IPC call used a bytes payload"));
    EXPECT_EQ(backend->window("main").title, title);
    // The refused listens left no listener behind.
    for (const auto* event : {"a", "a b"}) {
        vemmel::emit_event(app->handle(), event, nullptr);
    }
    EXPECT_EQ(evaluations(), 0);
}

TEST_F(BuiltinPlugins, PathCommandsWorkOnTextOnly) {
    const struct {
        std::string command;
        json args;
        json expected;
    } cases[] = {
        {"join", {{"paths", {"/a", "b/../c", "d"}}}, ok("/a/c/d")},
        {"normalize", {{"path", "/a//b/./c/.."}}, ok("/a/b")},
        {"dirname", {{"path", "/a/b/c.txt"}}, ok("/a/b")},
        {"basename", {{"path", "/a/b/c.txt"}}, ok("c.txt")},
        {"basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, ok("c")},
        {"extname", {{"path", "/a/b/c.txt"}}, ok(".txt")},
        {"is_absolute", {{"path", "a/b"}}, ok(false)},
        {"resolve", {{"paths", {"/x", "y"}}}, ok("/x/y")},
        {"resolve_directory",
         {{"directory", 0}},
         error("unknown path: no folder has the number 0")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call("plugin:path|" + c.command, c.args), c.expected) << c.command;
    }
}

TEST_F(BuiltinPlugins, WebviewCommandsAnswerTheWebViewGeometryAndGuardTheInspector) {
    backend->window("main").inner_size = {800, 600};
    EXPECT_EQ(call("plugin:webview|webview_position"), ok({{"x", 0}, {"y", 0}}));
    EXPECT_EQ(call("plugin:webview|webview_size"), ok({{"width", 800}, {"height", 600}}));
    EXPECT_EQ(call("plugin:webview|internal_toggle_devtools"),
              error("the developer tools are turned off"));
    backend->developer_extras = true;
    EXPECT_EQ(call("plugin:webview|internal_toggle_devtools"), ok(nullptr));
    EXPECT_TRUE(backend->window("main").devtools_open);
}

TEST(PageCallbackScript, CarriesThePayloadAsAnAsciiStringLiteral) {
    const json payload = {{"text", "\"); alert(1); (\"\u2028</script>世"}};
    const auto script = vemmel::page_callback_script(42, payload);
    const auto start = script.find("detail:") + 7;
    const auto literal = script.substr(start, script.rfind("}));") - start);
    // The literal is one JSON string whose content is "<id>:<payload JSON>".
    const auto content = json::parse(literal).get<std::string>();
    EXPECT_EQ(content, "42:" + payload.dump());
    for (const unsigned char c : script) {
        EXPECT_LT(c, 0x80) << script;
    }
    EXPECT_EQ(script.substr(0, start),
              "document.dispatchEvent(new CustomEvent(\"vemmel:callback\",{detail:");
}

TEST_F(BuiltinPlugins, EventsReachTheListenersOfTheirTarget) {
    const auto listen = call("plugin:event|listen", {{"event", "ping"}, {"handler", 11}});
    ASSERT_TRUE(listen.contains("ok")) << listen;
    const auto id = listen["ok"].get<std::uint32_t>();
    const auto targeted = call(
        "plugin:event|listen",
        {{"event", "ping"}, {"target", {{"kind", "Window"}, {"label", "other"}}}, {"handler", 12}});
    ASSERT_TRUE(targeted.contains("ok"));

    EXPECT_EQ(call("plugin:event|emit", {{"event", "ping"}, {"payload", {{"n", 1}}}}), ok(nullptr));
    ASSERT_EQ(scripts().size(), 2u);
    EXPECT_EQ(scripts()[0], vemmel::page_callback_script(
                                11, {{"event", "ping"}, {"id", id}, {"payload", {{"n", 1}}}}));

    scripts().clear();
    EXPECT_EQ(call("plugin:event|emit_to", {{"target", "main"}, {"event", "ping"}}), ok(nullptr));
    ASSERT_EQ(scripts().size(), 1u) << "the listener of window \"other\" is not reached";
    EXPECT_EQ(scripts()[0], vemmel::page_callback_script(
                                11, {{"event", "ping"}, {"id", id}, {"payload", nullptr}}));

    scripts().clear();
    vemmel::emit_event(app->handle(), "pong", 1);
    EXPECT_TRUE(scripts().empty());

    EXPECT_EQ(call("plugin:event|unlisten", {{"event", "ping"}, {"eventId", id}}), ok(nullptr));
    vemmel::emit_event(app->handle(), "ping", nullptr);
    ASSERT_EQ(scripts().size(), 1u) << "only the listener of window \"other\" is left";
    EXPECT_EQ(scripts()[0],
              vemmel::page_callback_script(
                  12, {{"event", "ping"}, {"id", targeted["ok"]}, {"payload", nullptr}}));
    backend->deliver_page_load("main", game_address("/"), vemmel::PageLoadInfo::Phase::Started);
    const auto before = evaluations();
    vemmel::emit_event(app->handle(), "ping", nullptr);
    EXPECT_EQ(evaluations(), before) << "a new document drops the old one's listeners";
}

TEST_F(BuiltinPlugins, GlobalShortcutsOfAPageReachItsCallbackAndThePluginsHandler) {
    add_global_shortcuts();

    const json shortcuts = {"ctrl+shift+k"};
    EXPECT_EQ(call("plugin:global-shortcut|register", {{"shortcuts", shortcuts}, {"handler", 5}}),
              ok(nullptr));
    EXPECT_EQ(call("plugin:global-shortcut|is_registered", {{"shortcut", "ctrl+shift+k"}}),
              ok(true));
    EXPECT_EQ(call("plugin:global-shortcut|register", {{"shortcuts", {"f11"}}, {"handler", 5}}),
              error("shortcut f11 is already registered"));
    EXPECT_EQ(call("plugin:global-shortcut|register", {{"shortcuts", {"nokey"}}, {"handler", 5}})
                  .contains("error"),
              true);
    EXPECT_EQ(call("plugin:global-shortcut|unregister_all"),
              error("Command plugin:global-shortcut|unregister_all not allowed by ACL"));

    const auto key = vemmel::HotKey::parse("ctrl+shift+k").value();
    ASSERT_TRUE(backend->press_hot_key(key));
    ASSERT_TRUE(backend->release_hot_key(key));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].key, key);
    ASSERT_EQ(scripts().size(), 2u);
    EXPECT_EQ(scripts()[0],
              vemmel::page_callback_script(
                  5, {{"shortcut", "ctrl+shift+k"}, {"id", key.id()}, {"state", "Pressed"}}));
    EXPECT_EQ(scripts()[1],
              vemmel::page_callback_script(
                  5, {{"shortcut", "ctrl+shift+k"}, {"id", key.id()}, {"state", "Released"}}));

    // The plug-in's own key has no page callback.
    scripts().clear();
    ASSERT_TRUE(backend->press_hot_key(vemmel::HotKey::parse("f11").value()));
    EXPECT_TRUE(scripts().empty());

    EXPECT_EQ(call("plugin:global-shortcut|unregister", {{"shortcuts", shortcuts}}), ok(nullptr));
    EXPECT_EQ(call("plugin:global-shortcut|is_registered", {{"shortcut", "ctrl+shift+k"}}),
              ok(false));
    EXPECT_FALSE(backend->press_hot_key(key));
    EXPECT_EQ(call("plugin:global-shortcut|unregister", {{"shortcuts", shortcuts}}),
              error("shortcut ctrl+shift+k is not registered"));
    EXPECT_THAT(backend->hot_keys(), ::testing::ElementsAre("F11"));
}

TEST_F(BuiltinPlugins, APageCanNeitherReleaseNorTakeThePluginsOwnKeys) {
    add_global_shortcuts({"escape", "f11", "alt+a"});
    ASSERT_EQ(
        call("plugin:global-shortcut|register", {{"shortcuts", {"ctrl+shift+k"}}, {"handler", 5}}),
        ok(nullptr));
    const auto owned = [](const std::string& key) {
        return error("shortcut " + key + " belongs to the program and cannot be unregistered");
    };
    const struct {
        std::string command;
        json args;
        json expected;
    } cases[] = {
        {"unregister", {{"shortcuts", {"alt+a", "F11"}}}, owned("alt+a")},
        {"unregister", {{"shortcuts", "Escape"}}, owned("Escape")},
        // Nothing of the list is released, the page's own key neither.
        {"unregister", {{"shortcuts", {"ctrl+shift+k", "f11"}}}, owned("f11")},
        {"register",
         {{"shortcuts", {"alt+a"}}, {"handler", 6}},
         error("shortcut alt+a is already registered")},
        {"is_registered", {{"shortcut", {"alt+a", "f11", "escape"}}}, ok(true)},
        {"is_registered", {{"shortcut", "ctrl+shift+k"}}, ok(true)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call("plugin:global-shortcut|" + c.command, c.args), c.expected) << c.args;
    }
    EXPECT_THAT(backend->hot_keys(),
                ::testing::ElementsAre("Escape", "F11", "Alt+KeyA", "Shift+Control+KeyK"));
    ASSERT_TRUE(backend->press_hot_key(vemmel::HotKey::parse("alt+a").value()));
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_TRUE(scripts().empty()) << "the program's key has no page callback";
}

TEST_F(BuiltinPlugins, APagesShortcutsGoWithTheDocumentThatRegisteredThem) {
    using Phase = vemmel::PageLoadInfo::Phase;
    const struct {
        const char* how;
        std::function<void(MemoryBackend&)> end_document;
    } cases[] = {
        {"navigation to another origin",
         [](MemoryBackend& b) {
             b.deliver_page_load("main", "https://elsewhere.example/", Phase::Started);
         }},
        {"reload",
         [](MemoryBackend& b) {
             b.deliver_page_load("main", b.window("main").url, Phase::Started);
         }},
        {"the window closing", [](MemoryBackend& b) { (void)b.destroy_window(b.id_of("main")); }},
    };
    const auto key = vemmel::HotKey::parse("ctrl+shift+k").value();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        handled.clear();
        add_global_shortcuts();
        ASSERT_EQ(call("plugin:global-shortcut|register",
                       {{"shortcuts", {"ctrl+shift+k"}}, {"handler", 5}}),
                  ok(nullptr));
        c.end_document(*backend);
        // The plug-in's own key stays for the life of the program.
        EXPECT_THAT(backend->hot_keys(), ::testing::ElementsAre("F11"));
        EXPECT_FALSE(backend->press_hot_key(key));
        EXPECT_TRUE(handled.empty());
    }
}

TEST_F(BuiltinPlugins, CallsIntoAPageReachOnlyTheDocumentThatMadeTheCallback) {
    add_global_shortcuts();
    const auto login = backend->window("main").url;
    // Its messages came in late: the window has shown another document since.
    const MemoryBackend::Frame gone{login, vemmel::detail::serialised_origin(login),
                                    "a document that has gone"};
    ASSERT_EQ(call("plugin:global-shortcut|register",
                   {{"shortcuts", {"ctrl+shift+k"}}, {"handler", 5}}, gone),
              ok(nullptr));
    ASSERT_TRUE(
        call("plugin:event|listen", {{"event", "ping"}, {"handler", 6}}, gone).contains("ok"));
    const auto listen = call("plugin:event|listen", {{"event", "ping"}, {"handler", 7}});
    ASSERT_TRUE(listen.contains("ok")) << listen;

    ASSERT_TRUE(backend->press_hot_key(vemmel::HotKey::parse("ctrl+shift+k").value()));
    EXPECT_EQ(handled.size(), 1u) << "the plug-in's own handler hears every key";
    EXPECT_TRUE(scripts().empty());
    EXPECT_EQ(call("plugin:event|emit", {{"event", "ping"}}), ok(nullptr));
    EXPECT_THAT(scripts(),
                ::testing::ElementsAre(vemmel::page_callback_script(
                    7, {{"event", "ping"}, {"id", listen["ok"]}, {"payload", nullptr}})));
}

}  // namespace
}  // namespace velstrand
