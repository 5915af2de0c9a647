/*
 * Parses hot-key text such as "Ctrl+Shift+A" into a set of modifiers plus one key code, writes it
 * back in one fixed text form, and hashes that form into a 32-bit id. `parse` splits on '+', trims
 * and lower-cases each part, and tries it first as a modifier name and then as a key code. All
 * modifiers must come before the single key. Key codes come from fixed patterns (letters, digits,
 * numpad digits, F1 to F24), from the listed code names in any case, or from the alias table.
 * Because `id` hashes `to_string`, two spellings such as "ctrl+a" and "Control+KeyA" get the same
 * id.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "ascii.h"
#include "vemmel/hot_keys.h"

namespace vemmel {
namespace {

// Maps an alias to the code it stands for. `code_of` compares `name` with already lower-cased
// input, so the name must be lower case to ever match.
struct KeyName {
    std::string_view name;  // lower case
    std::string_view code;
};

// Codes that a key string may name by their own name, in any case.
constexpr std::array<std::string_view, 39> named_codes = {
    "Escape",
    "Space",
    "Enter",
    "Tab",
    "Backspace",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "ArrowUp",
    "ArrowDown",
    "ArrowLeft",
    "ArrowRight",
    "Minus",
    "Equal",
    "BracketLeft",
    "BracketRight",
    "Backslash",
    "Semicolon",
    "Quote",
    "Backquote",
    "Comma",
    "Period",
    "Slash",
    "PrintScreen",
    "ScrollLock",
    "Pause",
    "CapsLock",
    "NumLock",
    "NumpadAdd",
    "NumpadSubtract",
    "NumpadMultiply",
    "NumpadDivide",
    "NumpadDecimal",
    "NumpadEnter",
    "NumpadEqual",
    "ContextMenu",
};

// Other names in use for some of them.
constexpr std::array<KeyName, 22> aliases = {{
    {"esc", "Escape"},
    {"return", "Enter"},
    {"del", "Delete"},
    {"up", "ArrowUp"},
    {"down", "ArrowDown"},
    {"left", "ArrowLeft"},
    {"right", "ArrowRight"},
    {"-", "Minus"},
    {"=", "Equal"},
    {"[", "BracketLeft"},
    {"]", "BracketRight"},
    {"\\", "Backslash"},
    {";", "Semicolon"},
    {"'", "Quote"},
    {"`", "Backquote"},
    {",", "Comma"},
    {".", "Period"},
    {"/", "Slash"},
    {"printscr", "PrintScreen"},
    {"pgup", "PageUp"},
    {"pgdn", "PageDown"},
    {"menu", "ContextMenu"},
}};

// Several names map to one modifier: "cmd", "meta" and "command" all give Super, and "cmdorctrl"
// gives Control.
struct ModifierName {
    std::string_view name;  // lower case
    Modifier modifier;
};

constexpr std::array<ModifierName, 11> modifier_names = {{
    {"alt", Modifier::Alt},
    {"option", Modifier::Alt},
    {"control", Modifier::Control},
    {"ctrl", Modifier::Control},
    {"commandorcontrol", Modifier::Control},
    {"cmdorctrl", Modifier::Control},
    {"shift", Modifier::Shift},
    {"super", Modifier::Super},
    {"meta", Modifier::Super},
    {"command", Modifier::Super},
    {"cmd", Modifier::Super},
}};

// Exact, case-sensitive scan, so the caller must lower-case first. Any key name, such as "a",
// gives nullopt.
std::optional<Modifier> modifier_of(std::string_view name) {
    for (const auto& entry : modifier_names) {
        if (entry.name == name) {
            return entry.modifier;
        }
    }
    return std::nullopt;
}

// Accepts one or two digits with no leading zero that fall within [low, high]. For example, "12"
// in 1..24 is true, while "05" and "123" are false. The two-digit limit keeps `value` from
// overflowing.
bool is_number_in(std::string_view digits, int low, int high) {
    if (digits.empty() || digits.size() > 2 || digits.front() == '0') {
        return false;
    }
    int value = 0;
    for (const char c : digits) {
        if (!ascii::is_digit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

// `name` is in lower case.
std::optional<std::string> code_of(std::string_view name) {
    // A single letter becomes a letter code: "q" gives "KeyQ". This check comes first, so a lone
    // "f" is the F key and never reaches the function-key branch.
    if (name.size() == 1 && ascii::is_alpha(name[0])) {
        return "Key" + std::string(1, ascii::to_upper(name[0]));
    }
    // A single digit: "7" gives "Digit7".
    if (name.size() == 1 && ascii::is_digit(name[0])) {
        return "Digit" + std::string(name);
    }
    // Accepts the code form itself after lower-casing: "keyq" gives "KeyQ".
    if (name.size() == 4 && name.starts_with("key") && ascii::is_alpha(name[3])) {
        return "Key" + std::string(1, ascii::to_upper(name[3]));
    }
    if (name.size() == 6 && name.starts_with("digit") && ascii::is_digit(name[5])) {
        return "Digit" + std::string(name.substr(5));
    }
    // "numpad5" gives "Numpad5". Longer names such as "numpadadd" fail the size check and are
    // found among `named_codes` below.
    if (name.size() == 7 && name.starts_with("numpad") && ascii::is_digit(name[6])) {
        return "Numpad" + std::string(name.substr(6));
    }
    // "f12" gives "F12". "f0", "f25" and "f012" fail `is_number_in` and fall through to the
    // tables, which hold no such names.
    if (name.starts_with("f") && is_number_in(name.substr(1), 1, 24)) {
        return "F" + std::string(name.substr(1));
    }
    // Compares each canonical name in lower case, so "pageup" returns the canonical spelling
    // "PageUp".
    for (const auto code : named_codes) {
        if (ascii::to_lower(code) == name) {
            return std::string(code);
        }
    }
    // Aliases are tried last. Input that matches nothing gives nullopt.
    for (const auto& alias : aliases) {
        if (alias.name == name) {
            return std::string(alias.code);
        }
    }
    return std::nullopt;
}

}  // namespace

// Trace of "Ctrl + Shift + a": the parts trim to "ctrl", "shift" and "a", giving Control, Shift
// and KeyA. '+' is only ever a separator, so it cannot itself be the key.
Result<HotKey> HotKey::parse(std::string_view text) {
    HotKey key;
    bool have_code = false;
    std::string_view rest = text;
    while (true) {
        // With no '+' left, `substr(0, npos)` takes the whole rest as the last part.
        const auto plus = rest.find('+');
        const auto part = ascii::trim(rest.substr(0, plus));
        const auto name = ascii::to_lower(part);
        // Empty parts come from a leading or trailing '+', from "a++b", or from a part that is
        // only spaces.
        if (name.empty()) {
            return make_error("invalid hot key \"" + std::string(text) + "\": empty part");
        }
        // A modifier is taken only before the key; "a+ctrl" reaches the "after the key" error
        // below.
        if (const auto modifier = modifier_of(name); modifier && !have_code) {
            key.modifiers.add(*modifier);
        } else if (auto code = code_of(name); code && !have_code) {
            key.code = std::move(*code);
            have_code = true;
        } else if (have_code) {
            return make_error("invalid hot key \"" + std::string(text) + "\": \"" +
                              std::string(part) + "\" after the key");
        } else {
            return make_error("invalid hot key \"" + std::string(text) + "\": unknown key \"" +
                              std::string(part) + "\"");
        }
        if (plus == std::string_view::npos) {
            break;
        }
        // Skips the '+' so the next part starts right after it.
        rest.remove_prefix(plus + 1);
    }
    // Text with modifiers only, such as "ctrl+shift", is rejected.
    if (!have_code) {
        return make_error("invalid hot key \"" + std::string(text) + "\": no key");
    }
    return key;
}

// Modifiers always come out in the order Shift, Control, Alt, Super, whatever the input order:
// "alt+shift+f5" prints as "Shift+Alt+F5".
std::string HotKey::to_string() const {
    std::string text;
    const std::pair<Modifier, std::string_view> order[] = {{Modifier::Shift, "Shift+"},
                                                           {Modifier::Control, "Control+"},
                                                           {Modifier::Alt, "Alt+"},
                                                           {Modifier::Super, "Super+"}};
    for (const auto& [modifier, name] : order) {
        if (modifiers.contains(modifier)) {
            text += name;
        }
    }
    return text + code;
}

std::uint32_t HotKey::id() const {
    // FNV-1a over the text form.
    std::uint32_t hash = 2166136261u;
    for (const char c : to_string()) {
        // The cast keeps bytes above 127 from sign-extending before the XOR.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace vemmel
