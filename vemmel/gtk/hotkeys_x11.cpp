// System-wide hot keys on X11.
// Xlib first: it defines Status as a macro, which must not reach the shell's
// own Status type.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#undef Status

#include "boundary.h"
#include "hotkeys_x11.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "gtk_backend.h"

namespace vemmel::gtk {
namespace {

// One entry of the named key table: a code name as used by HotKey::code, and its X keysym.
struct CodeKeysym {
    std::string_view code;
    KeySym keysym;
};

// Searched in order by keysym_of for the codes that the letter, digit and function-key rules do
// not cover.
constexpr std::array<CodeKeysym, 49> named_keysyms = {{
    {"Escape", XK_Escape},
    {"Space", XK_space},
    {"Enter", XK_Return},
    {"Tab", XK_Tab},
    {"Backspace", XK_BackSpace},
    {"Delete", XK_Delete},
    {"Insert", XK_Insert},
    {"Home", XK_Home},
    {"End", XK_End},
    {"PageUp", XK_Page_Up},
    {"PageDown", XK_Page_Down},
    {"ArrowUp", XK_Up},
    {"ArrowDown", XK_Down},
    {"ArrowLeft", XK_Left},
    {"ArrowRight", XK_Right},
    {"Minus", XK_minus},
    {"Equal", XK_equal},
    {"BracketLeft", XK_bracketleft},
    {"BracketRight", XK_bracketright},
    {"Backslash", XK_backslash},
    {"Semicolon", XK_semicolon},
    {"Quote", XK_apostrophe},
    {"Backquote", XK_grave},
    {"Comma", XK_comma},
    {"Period", XK_period},
    {"Slash", XK_slash},
    {"PrintScreen", XK_Print},
    {"ScrollLock", XK_Scroll_Lock},
    {"Pause", XK_Pause},
    {"CapsLock", XK_Caps_Lock},
    {"NumLock", XK_Num_Lock},
    {"NumpadAdd", XK_KP_Add},
    {"NumpadSubtract", XK_KP_Subtract},
    {"NumpadMultiply", XK_KP_Multiply},
    {"NumpadDivide", XK_KP_Divide},
    {"NumpadDecimal", XK_KP_Decimal},
    {"NumpadEnter", XK_KP_Enter},
    {"NumpadEqual", XK_KP_Equal},
    {"ContextMenu", XK_Menu},
    {"Numpad0", XK_KP_0},
    {"Numpad1", XK_KP_1},
    {"Numpad2", XK_KP_2},
    {"Numpad3", XK_KP_3},
    {"Numpad4", XK_KP_4},
    {"Numpad5", XK_KP_5},
    {"Numpad6", XK_KP_6},
    {"Numpad7", XK_KP_7},
    {"Numpad8", XK_KP_8},
    {"Numpad9", XK_KP_9},
}};

// Maps a code name to a keysym by arithmetic where keysyms run in order: 'KeyC' gives XK_a + 2,
// 'Digit7' gives XK_0 + 7, and 'F12' gives XK_F1 + 11 once its digits are read as 12. Other names
// are looked up in the table. An unknown name gives NoSymbol, which grab reports as a key missing
// from the keyboard.
KeySym keysym_of(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key")) {
        return XK_a + (code[3] - 'A');
    }
    if (code.size() == 6 && code.starts_with("Digit")) {
        return XK_0 + (code[5] - '0');
    }
    if (code.size() >= 2 && code.size() <= 3 && code.front() == 'F') {
        int number = 0;
        for (const char c : code.substr(1)) {
            number = number * 10 + (c - '0');
        }
        return XK_F1 + (number - 1);
    }
    for (const auto& entry : named_keysyms) {
        if (entry.code == code) {
            return entry.keysym;
        }
    }
    return NoSymbol;
}

// Only these bits are compared with an event's state, so Caps Lock, Num Lock and any other
// modifier bits never stop a press from matching.
constexpr unsigned modifier_mask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Alt becomes Mod1 and Super becomes Mod4. An empty set gives 0, which is a grab of the bare key.
unsigned x11_modifiers(Modifiers modifiers) {
    unsigned mask = 0;
    if (modifiers.contains(Modifier::Shift)) {
        mask |= ShiftMask;
    }
    if (modifiers.contains(Modifier::Control)) {
        mask |= ControlMask;
    }
    if (modifiers.contains(Modifier::Alt)) {
        mask |= Mod1Mask;
    }
    if (modifiers.contains(Modifier::Super)) {
        mask |= Mod4Mask;
    }
    return mask;
}

// The modifier bit that Num Lock sets on this keyboard.
unsigned num_lock_mask(Display* display) {
    unsigned mask = 0;
    const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr) {
        return Mod2Mask;
    }
    // Walks the eight modifier rows, each max_keypermod keycodes wide, looking for Num Lock's
    // keycode. A hit in row 4 gives 1 << 4, which is Mod2Mask. With no keycode, no map or no hit,
    // the result falls back to Mod2Mask.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (num_lock != 0 && map->modifiermap[modifier * map->max_keypermod + k] == num_lock) {
                mask = 1u << modifier;
            }
        }
    }
    XFreeModifiermap(map);
    return mask != 0 ? mask : Mod2Mask;
}

// X matches a grab's modifiers exactly, so each key is grabbed four times: with no lock, with Caps
// Lock, with Num Lock, and with both.
std::array<unsigned, 4> lock_variants(Display* display) {
    const unsigned num_lock = num_lock_mask(display);
    return {0u, LockMask, num_lock, LockMask | num_lock};
}

// Null when there is no default display or it is not X11; callers then make no X calls.
GdkDisplay* x11_display() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return display;
}

void ungrab_variants(GdkDisplay* display, int keycode, unsigned modifiers) {
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Window root = DefaultRootWindow(xdisplay);
    // Errors are trapped and dropped, so releasing a variant that was never grabbed raises no X
    // error.
    gdk_x11_display_error_trap_push(display);
    for (const unsigned variant : lock_variants(xdisplay)) {
        XUngrabKey(xdisplay, keycode, modifiers | variant, root);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
    // Sent now, so that another program may take the key at once.
    gdk_display_flush(display);
}

}  // namespace

X11HotKeys::X11HotKeys(std::shared_ptr<detail::DeliveryGate> gate) : gate_(std::move(gate)) {}

// Releases every grab still held when an X11 display remains, and removes the event filter if grab
// installed it.
X11HotKeys::~X11HotKeys() {
    GdkDisplay* display = x11_display();
    if (display != nullptr) {
        for (const auto& grab : grabs_) {
            ungrab_variants(display, grab.keycode, grab.modifiers);
        }
    }
    if (filter_installed_) {
        gdk_window_remove_filter(nullptr, &X11HotKeys::filter, this);
    }
}

Status X11HotKeys::grab(const HotKey& key, std::function<void(HotKeyState)> on_event,
                        HotKeyDelivery delivery) {
    GdkDisplay* display = x11_display();
    if (display == nullptr) {
        return make_error("system-wide hot keys need an X11 display");
    }
    // Duplicate keys, unknown codes and keys with no keycode are refused before any X request is
    // sent.
    if (std::any_of(grabs_.begin(), grabs_.end(),
                    [&](const Grab& grab) { return grab.key == key; })) {
        return make_error("hot key " + key.to_string() + " is already registered");
    }
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const KeySym keysym = keysym_of(key.code);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(xdisplay, keysym);
    if (keycode == 0) {
        return make_error("hot key " + key.to_string() + " has no key on this keyboard");
    }
    const unsigned modifiers = x11_modifiers(key.modifiers);
    const Window root = DefaultRootWindow(xdisplay);

    // A key held by another client fails with BadAccess, which only a round
    // trip brings back; the trap's pop waits for it.
    gdk_x11_display_error_trap_push(display);
    for (const unsigned variant : lock_variants(xdisplay)) {
        XGrabKey(xdisplay, keycode, modifiers | variant, root, False, GrabModeAsync, GrabModeAsync);
    }
    // Any error releases all four variants again, so a half-grabbed key is never left behind.
    const int error = gdk_x11_display_error_trap_pop(display);
    if (error != 0) {
        ungrab_variants(display, keycode, modifiers);
        if (error == BadAccess) {
            return make_error("hot key " + key.to_string() +
                              " is already taken by another application");
        }
        return make_error("hot key " + key.to_string() + " cannot be grabbed (X error " +
                          std::to_string(error) + ")");
    }

    // Holding a key then repeats presses without releases in between.
    Bool supported = False;
    // handle drops presses of a key already held whether or not the server supports this.
    XkbSetDetectableAutoRepeat(xdisplay, True, &supported);
    // One filter on all GDK windows serves every grab, and it stays until destruction.
    if (!filter_installed_) {
        gdk_window_add_filter(nullptr, &X11HotKeys::filter, this);
        filter_installed_ = true;
    }
    // The handler is shared so that a delivery waiting in the gate can still run it after ungrab
    // erases the grab.
    grabs_.push_back(Grab{key, keycode, modifiers,
                          std::make_shared<std::function<void(HotKeyState)>>(std::move(on_event)),
                          delivery, false});
    return success();
}

Status X11HotKeys::ungrab(const HotKey& key) {
    const auto found = std::find_if(grabs_.begin(), grabs_.end(),
                                    [&](const Grab& grab) { return grab.key == key; });
    if (found == grabs_.end()) {
        return make_error("hot key " + key.to_string() + " is not registered");
    }
    // The grab is forgotten even when no X11 display is left to release it on.
    if (GdkDisplay* display = x11_display(); display != nullptr) {
        ungrab_variants(display, found->keycode, found->modifiers);
    }
    grabs_.erase(found);
    return success();
}

// Static trampoline for GDK: data is the X11HotKeys that installed the filter, and its handler
// runs under at_boundary with stop_program.
GdkFilterReturn X11HotKeys::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
    return detail::at_boundary(detail::stop_program, "hot key",
                               [&] { return static_cast<X11HotKeys*>(data)->handle(xevent); });
}

GdkFilterReturn X11HotKeys::handle(void* raw) {
    const auto* event = static_cast<const XEvent*>(raw);
    if (event->type != KeyPress && event->type != KeyRelease) {
        return GDK_FILTER_CONTINUE;
    }
    const XKeyEvent& key = event->xkey;
    // Grabs are on the root window, so key events of the program's own windows continue to GDK.
    if (key.window != DefaultRootWindow(key.display)) {
        return GDK_FILTER_CONTINUE;
    }
    std::shared_ptr<std::function<void(HotKeyState)>> on_event;
    HotKeyState state = HotKeyState::Pressed;
    auto delivery = HotKeyDelivery::BehindModalDialogs;
    // A press matches by keycode and exact modifiers, and sets held. A release matches by keycode
    // and held alone. So Ctrl+K pressed and then released gives Pressed and then Released, and
    // repeats in between are swallowed.
    for (auto& grab : grabs_) {
        if (grab.keycode != static_cast<int>(key.keycode)) {
            continue;
        }
        // Example: Ctrl+Shift+K with Caps Lock on has state ShiftMask|ControlMask|LockMask.
        // Masked, this is ShiftMask|ControlMask, which matches the grab's modifiers.
        if (event->type == KeyPress && (key.state & modifier_mask) == grab.modifiers) {
            if (grab.held) {
                return GDK_FILTER_REMOVE;  // auto-repeat of a held key
            }
            grab.held = true;
            on_event = grab.on_event;
            delivery = grab.delivery;
            break;
        }
        // The modifiers may already be up when the key comes up.
        if (event->type == KeyRelease && grab.held) {
            grab.held = false;
            on_event = grab.on_event;
            delivery = grab.delivery;
            state = HotKeyState::Released;
            break;
        }
    }
    if (!on_event) {
        return GDK_FILTER_CONTINUE;
    }
    // The handler may ungrab keys; it holds its own reference.
    auto deliver = [on_event = std::move(on_event), state] { (*on_event)(state); };
    // AtOnce runs inside the filter even while a dialog holds the gate; every other delivery waits
    // in the gate.
    if (delivery == HotKeyDelivery::AtOnce) {
        deliver();
    } else {
        gate_->pass(std::move(deliver));
    }
    // Removed, so GDK does not also process the grabbed key.
    return GDK_FILTER_REMOVE;
}

// The backend's hot-key operations.

Status GtkBackend::register_hot_key_impl(const HotKey& key,
                                         std::function<void(HotKeyState)> on_event,
                                         HotKeyDelivery delivery) {
    // Made on the first registration and given the backend's gate, so held-back keys wait along
    // with window events.
    if (!hot_keys_) {
        hot_keys_ = std::make_shared<X11HotKeys>(gate_);
    }
    return hot_keys_->grab(key, std::move(on_event), delivery);
}

Status GtkBackend::unregister_hot_key_impl(const HotKey& key) {
    // With no registration yet there is nothing to ungrab.
    if (!hot_keys_) {
        return make_error("hot key " + key.to_string() + " is not registered");
    }
    return hot_keys_->ungrab(key);
}

}  // namespace vemmel::gtk
