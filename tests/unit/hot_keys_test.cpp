/*
 * Checks HotKey parsing, its canonical text and id, and the global-shortcut plugin that grabs keys
 * on the in-memory platform. HotKey::parse turns a text into a key code and modifiers, while
 * to_string and id give one form per key and modifier set. The GlobalShortcut fixture builds an
 * Application on a MemoryBackend, and plugin() makes a plugin whose handler records each event.
 * This lets the tests follow registration, delivery of presses and releases, and cleanup when a
 * key is taken elsewhere. They also follow the split between keys that act inside a modal dialog
 * and keys that wait for it.
 */
#include "vemmel/hot_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/memory_backend.h"
#include "vemmel/builder.h"
#include "vemmel/global_shortcut.h"

namespace vemmel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::MemoryBackend;

constexpr Modifier Alt = Modifier::Alt;
constexpr Modifier Control = Modifier::Control;
constexpr Modifier Shift = Modifier::Shift;
constexpr Modifier Super = Modifier::Super;

// A bad text fails the current test but still returns a default HotKey so the caller can go on.
HotKey key(std::string_view text) {
    auto parsed = HotKey::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? std::move(parsed).value() : HotKey{};
}

TEST(HotKeyParse, ReadsKeyNamesAndModifiersInAnyCase) {
    // Case does not matter and spaces around '+' are allowed. Aliases map to one code: "Esc" to
    // Escape, "up" to ArrowUp, "return" to Enter, and both "ctrl" and "CommandOrControl" to
    // Control.
    const struct {
        std::string_view text;
        HotKey key;
    } cases[] = {
        {"escape", {"Escape", {}}},
        {"f11", {"F11", {}}},
        {"alt+a", {"KeyA", {Alt}}},
        {"ALT+A", {"KeyA", {Alt}}},
        {"Esc", {"Escape", {}}},
        {"shift+alt+a", {"KeyA", {Shift, Alt}}},
        {"Control + Shift + KeyQ", {"KeyQ", {Control, Shift}}},
        {"ctrl+f11", {"F11", {Control}}},
        {"super+1", {"Digit1", {Super}}},
        {"CommandOrControl+Digit9", {"Digit9", {Control}}},
        {"f24", {"F24", {}}},
        {"F1", {"F1", {}}},
        {"space", {"Space", {}}},
        {"arrowup", {"ArrowUp", {}}},
        {"up", {"ArrowUp", {}}},
        {"return", {"Enter", {}}},
        {"alt+.", {"Period", {Alt}}},
        {"numpad5", {"Numpad5", {}}},
        {"pagedown", {"PageDown", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = HotKey::parse(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error().text;
        EXPECT_EQ(*parsed, c.key);
    }
}

TEST(HotKeyParse, RefusesTextsThatNameNoSingleKey) {
    // Refused texts: nothing at all or only modifiers, an empty part, two keys, F0 and F25 and a
    // leading zero, a misspelt name, a key before a modifier, an unknown modifier, and a non-Latin
    // name.
    for (const auto text : {"", "alt", "alt+", "+a", "a+b", "f0", "f25", "f011", "escapee",
                            "alt+ctrl+nokey", "a+alt", "hyper+a", "ключ"}) {
        SCOPED_TRACE(text);
        auto parsed = HotKey::parse(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_THAT(parsed.error().text, HasSubstr("invalid hot key"));
    }
}

TEST(HotKey, HasOneTextFormAndIdPerKeyAndModifiers) {
    // The text form puts modifiers in a fixed order, Shift before Alt and Control before Super,
    // whatever the input order. The id also ignores order and case, but differs when the modifiers
    // or the key differ.
    EXPECT_EQ(key("alt+shift+a").to_string(), "Shift+Alt+KeyA");
    EXPECT_EQ(key("super+control+f11").to_string(), "Control+Super+F11");
    EXPECT_EQ(key("shift+alt+a").id(), key("ALT+SHIFT+KEYA").id());
    EXPECT_NE(key("alt+a").id(), key("a").id());
    EXPECT_NE(key("f11").id(), key("escape").id());
}

// An application on the in-memory platform whose hot-key events are kept.
class GlobalShortcut : public ::testing::Test {
  protected:
    void SetUp() override {
        Builder builder;
        // The fixture's backend is handed to the builder, so the test and the application see the
        // same platform.
        builder.backend(backend);
        auto built = std::move(builder).build(ShellContext{});
        ASSERT_TRUE(built.ok());
        app.emplace(std::move(built).value());
    }

    std::unique_ptr<Plugin> plugin(std::initializer_list<std::string_view> keys) {
        auto builder = GlobalShortcutBuilder().with_shortcuts(keys);
        EXPECT_TRUE(builder.ok());
        // The handler captures this, so events go into the fixture's vector; with_shortcuts must
        // succeed first.
        return std::move(builder)
            .value()
            .with_handler(
                [this](const AppShell&, const HotKeyEvent& event) { events.push_back(event); })
            .build();
    }

    std::shared_ptr<MemoryBackend> backend = std::make_shared<MemoryBackend>();
    std::optional<Application> app;
    std::vector<HotKeyEvent> events;
};

TEST_F(GlobalShortcut, BuilderRefusesAStringThatNamesNoKey) {
    auto builder = GlobalShortcutBuilder().with_shortcuts({"escape", "f99", "alt+a"});
    ASSERT_FALSE(builder.ok());
    // The error names the offending text.
    EXPECT_THAT(builder.error().text, HasSubstr("f99"));
}

TEST_F(GlobalShortcut, RegistersItsKeysInOrderAndDeliversPressesAndReleases) {
    const auto status = app->handle().register_plugin(plugin({"escape", "f11", "alt+a"}));
    ASSERT_TRUE(status.ok()) << status.error().text;
    EXPECT_THAT(app->handle().plugin_names(), ElementsAre("global-shortcut"));
    // The backend holds the keys in registration order and in their canonical text.
    EXPECT_THAT(backend->hot_keys(), ElementsAre("Escape", "F11", "Alt+KeyA"));

    EXPECT_TRUE(backend->press_hot_key(key("alt+a")));
    EXPECT_TRUE(backend->release_hot_key(key("alt+a")));
    // A key that was not registered is not delivered: the call returns false and adds no event.
    EXPECT_FALSE(backend->press_hot_key(key("shift+alt+a")));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, key("alt+a"));
    EXPECT_EQ(events[0].id, key("alt+a").id());
    EXPECT_EQ(events[0].state, HotKeyState::Pressed);
    EXPECT_EQ(events[1].state, HotKeyState::Released);
}

TEST_F(GlobalShortcut, AKeyHeldElsewhereFailsTheSetUpAndReleasesTheKeysGrabbedBefore) {
    // Another owner holds F11 before the plugin registers.
    backend->take_hot_key(key("f11"));
    const auto status = app->handle().register_plugin(plugin({"escape", "f11", "alt+a"}));
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error().text, HasSubstr("F11"));
    EXPECT_THAT(app->handle().plugin_names(), IsEmpty());
    EXPECT_THAT(backend->hot_keys(), IsEmpty());
    // Alt+A was never tried.
    EXPECT_FALSE(backend->was_called("register_hot_key Alt+KeyA"));
    // Escape, grabbed before F11 failed, is given back, and the plugin is not registered at all.
    EXPECT_TRUE(backend->was_called("unregister_hot_key Escape"));
    EXPECT_FALSE(backend->press_hot_key(key("escape")));
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(GlobalShortcut, KeysDuringDialogsActInsideAModalDialogsWaitAndTheOthersAfterItInOrder) {
    auto builder = GlobalShortcutBuilder().with_shortcuts({"f11"});
    ASSERT_TRUE(builder.ok());
    // Alt+A is registered as a key that acts while a dialog is open.
    builder = std::move(builder).value().with_shortcuts_during_dialogs({"alt+a"});
    ASSERT_TRUE(builder.ok());
    std::vector<std::string> handled;
    auto plugin = std::move(builder)
                      .value()
                      .with_handler([&](const AppShell&, const HotKeyEvent& event) {
                          // Only presses are recorded, so each key appears once per press and
                          // release.
                          if (event.state == HotKeyState::Pressed) {
                              handled.push_back(event.key.to_string());
                          }
                      })
                      .build();
    ASSERT_TRUE(app->handle().register_plugin(std::move(plugin)).ok());
    EXPECT_THAT(backend->hot_keys(), ElementsAre("F11", "Alt+KeyA"));

    std::vector<std::string> handled_while_open;
    // The callback runs while the next modal dialog, opened by run_message_dialog below, is open;
    // only Alt+A is handled inside it.
    backend->while_next_modal_dialog_open([&] {
        for (const auto* text : {"f11", "alt+a", "f11"}) {
            ASSERT_TRUE(backend->press_hot_key(key(text)));
            ASSERT_TRUE(backend->release_hot_key(key(text)));
        }
        handled_while_open = handled;
    });
    (void)backend->run_message_dialog(MessageBoxRequest{});
    EXPECT_THAT(handled_while_open, ElementsAre("Alt+KeyA"));
    (void)backend->run_loop([] {});
    // Running the loop delivered the F11 presses that waited, after Alt+A and in their order.
    EXPECT_THAT(handled, ElementsAre("Alt+KeyA", "F11", "F11"));
}

}  // namespace
}  // namespace vemmel
