#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

enum class Modifier : std::uint8_t { Alt = 1, Control = 2, Shift = 4, Super = 8 };

// A set of modifier keys.
class Modifiers {
  public:
    constexpr Modifiers() = default;
    constexpr Modifiers(std::initializer_list<Modifier> modifiers) {
        for (const auto modifier : modifiers) {
            bits_ |= static_cast<std::uint8_t>(modifier);
        }
    }

    constexpr bool contains(Modifier modifier) const {
        return (bits_ & static_cast<std::uint8_t>(modifier)) != 0;
    }
    constexpr void add(Modifier modifier) { bits_ |= static_cast<std::uint8_t>(modifier); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr std::uint8_t bits() const { return bits_; }

    constexpr bool operator==(const Modifiers&) const = default;

  private:
    std::uint8_t bits_ = 0;
};

// A system-wide key: a key code named as the W3C UI Events code values name
// physical keys ("Escape", "F11", "KeyA", "Digit1", "ArrowUp") and the
// modifiers held with it.
struct HotKey {
    std::string code;
    Modifiers modifiers;

    // Reads "escape", "f11", "alt+a", "Control+Shift+KeyQ", ...: modifiers and
    // one key name joined by "+", in any case. Errors name the part that is
    // not a key.
    static Result<HotKey> parse(std::string_view text);

    // "Alt+KeyA": modifiers in the order Shift, Control, Alt, Super, then the
    // code.
    std::string to_string() const;
    // A number that stays the same for the same key and modifiers.
    std::uint32_t id() const;

    bool operator==(const HotKey&) const = default;
};

enum class HotKeyState { Pressed, Released };

struct HotKeyEvent {
    HotKey key;
    std::uint32_t id = 0;
    HotKeyState state = HotKeyState::Pressed;
};

}  // namespace vemmel
