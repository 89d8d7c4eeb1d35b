/*
 * Translates between key or button names and their codes, and turns the player's presses into the
 * game's own input. One table, indexed by action, gives the names, screens and default bindings,
 * and also what the mapper sends on. The mapper keeps a list of what is held: a press is looked up
 * in the bindings once and stored with its target, and the release works from that stored entry
 * alone.
 */
#include "app/sdl/bindings.h"

#include <algorithm>

#include "app/whole_number.h"

namespace zavok {

namespace {

// The rows must stand in the order of PlayerAction, since InfoOf and the loops below turn an index
// straight into an action. The last number decides what a pad press becomes: FIRE gives game
// button 1, while GIVE UP with -1 gives the Esc key.
constexpr ActionInfo kActions[kActionCount] = {
    {"up", "FLY UP", Controls::Flying, vk::Up, -1},
    {"down", "FLY DOWN", Controls::Flying, vk::Down, -1},
    {"left", "FLY LEFT", Controls::Flying, vk::Left, -1},
    {"right", "FLY RIGHT", Controls::Flying, vk::Right, -1},
    {"fire", "FIRE", Controls::Flying, vk::Space, 1},
    {"give_up", "GIVE UP", Controls::Flying, vk::Esc, -1},
    {"credits", "SKIP TO CREDITS", Controls::Flying, vk::P, -1},
    {"menu_up", "MENU UP", Controls::Menus, vk::Up, -1},
    {"menu_down", "MENU DOWN", Controls::Menus, vk::Down, -1},
    {"confirm", "CONFIRM", Controls::Menus, vk::Enter, 2},
    {"back", "BACK", Controls::Menus, vk::Esc, -1},
    {"continue", "CONTINUE", Controls::Menus, vk::Space, -1},
};

struct KeyName {
    std::string_view name;
    int code;
};
// The input scripts' names come first: a key with two names is written by
// its script name.
constexpr KeyName kKeyNames[] = {
    {"enter", vk::Enter}, {"esc", vk::Esc}, {"space", vk::Space}, {"left", vk::Left}, {"up", vk::Up},
    {"right", vk::Right}, {"down", vk::Down}, {"p", vk::P},
    {"backspace", 8}, {"tab", 9}, {"shift", 16}, {"ctrl", 17}, {"alt", 18}, {"pause", 19}, {"capslock", 20},
    {"pageup", 33}, {"pagedown", 34}, {"end", 35}, {"home", 36}, {"printscreen", 44}, {"insert", 45},
    {"delete", 46}, {"lgui", 91}, {"rgui", 92}, {"menu", 93}, {"kp_multiply", 106}, {"kp_plus", 107},
    {"kp_minus", 109}, {"kp_period", 110}, {"kp_divide", 111}, {"numlock", 144}, {"scrolllock", 145},
    {"semicolon", 186}, {"equals", 187}, {"comma", 188}, {"minus", 189}, {"period", 190}, {"slash", 191},
    {"grave", 192}, {"bracketleft", 219}, {"backslash", 220}, {"bracketright", 221}, {"apostrophe", 222},
    {"less", 226},
};

constexpr std::string_view kButtonNames[] = {"a",     "b",        "x",          "y",           "back",
                                             "guide", "start",    "leftstick",  "rightstick",  "leftshoulder",
                                             "rightshoulder"};

// Names made from a pattern: letters, digits, the keypad's digits, function keys.
bool PatternKey(std::string_view name, int& code) {
    // The code is written only on a match. Letters map to the capital's character code: "c" is 'A'
    // + 2, which is 67.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return code = 'A' + (name[0] - 'a'), true;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return code = name[0], true;
    int n = 0;
    // "kp_7" is 96 + 7, which is 103. The length test keeps out longer names such as "kp_plus",
    // which the table holds.
    if (name.starts_with("kp_") && name.size() == 4 && name[3] >= '0' && name[3] <= '9') return code = 96 + (name[3] - '0'), true;
    // "f12" is 111 + 12, which is 123. A lone "f" never gets here, as the letter test above has
    // taken it.
    if (name.starts_with("f") && WholeNumber(name.substr(1), n) && n >= 1 && n <= 24) return code = 111 + n, true;
    return false;
}

}  // namespace

// No range check: the action must be a real one, below kActionCount.
const ActionInfo& InfoOf(PlayerAction a) { return kActions[static_cast<std::size_t>(a)]; }

bool ActionByName(std::string_view name, PlayerAction& out) {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (kActions[i].name == name) {
            out = static_cast<PlayerAction>(i);
            return true;
        }
    return false;
}

bool KeyByName(std::string_view name, int& code) {
    for (const KeyName& k : kKeyNames)
        if (k.name == name) return code = k.code, true;
    // Patterns are tried before plain numbers, so "7" means the digit key, code 55, and not the
    // key with code 7.
    if (PatternKey(name, code)) return true;
    int n = 0;
    if (!name.empty() && name.size() <= 3 && WholeNumber(name, n) && n > 0 && n < kKeyCount) return code = n, true;
    return false;
}

// The reverse of KeyByName, in the same order: the table first, then the patterns. A code that has
// no name comes out in decimal, so 200 gives "200", which can be read back as a number.
std::string NameOfKey(int code) {
    for (const KeyName& k : kKeyNames)
        if (k.code == code) return std::string(k.name);
    if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>('a' + (code - 'A')));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    if (code >= 96 && code <= 105) return "kp_" + std::to_string(code - 96);
    if (code >= 112 && code <= 135) return "f" + std::to_string(code - 111);
    return std::to_string(code);
}

bool ButtonByName(std::string_view name, int& button) {
    for (std::size_t i = 0; i < std::size(kButtonNames); ++i)
        if (kButtonNames[i] == name) return button = static_cast<int>(i), true;
    // Numbers reach the buttons beyond the named ones, such as 11, as long as they are below
    // kJoyButtons.
    return !name.empty() && name.size() <= 2 && WholeNumber(name, button) && button >= 0 && button < kJoyButtons;
}

std::string NameOfButton(int button) {
    if (button >= 0 && button < static_cast<int>(std::size(kButtonNames))) return std::string(kButtonNames[button]);
    return std::to_string(button);
}

std::string KeyNamesText() {
    std::string s;
    for (const KeyName& k : kKeyNames) s += std::string(k.name) + " ";
    return s + "a to z, 0 to 9, kp_0 to kp_9, f1 to f24, or a virtual-key code (10 to 255)";
}

Bindings Bindings::Defaults() {
    Bindings b;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        // At first each action is served by the very key the game uses for it, so the mapping
        // changes nothing until the player rebinds.
        b.keys[i] = {kActions[i].gameKey};
        b.pad[i] = kActions[i].gameButton;
    }
    return b;
}

bool Bindings::KeyTaken(PlayerAction a, int key, PlayerAction& by) const {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        // The action itself is skipped, so giving it the key it already has is no clash. Actions
        // of the other screen are skipped too: Space may both fire and continue.
        if (static_cast<PlayerAction>(i) == a || kActions[i].controls != InfoOf(a).controls) continue;
        if (std::find(keys[i].begin(), keys[i].end(), key) != keys[i].end()) return by = static_cast<PlayerAction>(i), true;
    }
    return false;
}

bool Bindings::ButtonTaken(PlayerAction a, int button, PlayerAction& by) const {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (static_cast<PlayerAction>(i) == a || kActions[i].controls != InfoOf(a).controls) continue;
        if (pad[i] == button) return by = static_cast<PlayerAction>(i), true;
    }
    return false;
}

// ---------------------------------------------------------------- the mapper

int KeyMapper::Count(int to, bool toButton) const {
    // Counts how many held keys and buttons lead to one target. The kind is compared as well,
    // because a game key and a game button may share a number.
    return static_cast<int>(
        std::count_if(held_.begin(), held_.end(), [&](const Held& h) { return h.to == to && h.toButton == toButton; }));
}

void KeyMapper::Press(const Held& h, InputState& game) {
    // Counted before the new entry goes in, or it would count itself and no press would ever be
    // the first. With W and the up arrow both bound to FLY UP, the first sends a key down and the
    // second only a tap.
    const bool first = Count(h.to, h.toButton) == 0;
    held_.push_back(h);
    if (h.toButton) {
        game.joyButtons[static_cast<std::size_t>(h.to)] = true;
    } else if (first) {
        game.KeyEvent(h.to, true);
    } else {
        game.TapKey(h.to);  // pressed again while another key holds it
    }
}

void KeyMapper::Release(std::size_t i, InputState& game) {
    // Copied because the erase below destroys or overwrites the entry.
    const Held h = held_[i];
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    // The target is let go only with its last holder: if W comes up while the up arrow is still
    // down, the game sees nothing yet.
    if (Count(h.to, h.toButton) > 0) return;
    if (h.toButton)
        game.joyButtons[static_cast<std::size_t>(h.to)] = false;
    else
        game.KeyEvent(h.to, false);
}

void KeyMapper::Key(int code, bool down, InputState& game) {
    // Pad buttons are numbered apart from keys, so the search asks for the kind as well as the
    // number.
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return !h.button && h.from == code; });
    if (!down) {
        // The bindings are not consulted here. A key that went down in flight and comes up in a
        // menu, or after a rebinding, still releases what it pressed. A release with no held entry
        // is dropped.
        if (it != held_.end()) Release(static_cast<std::size_t>(it - held_.begin()), game);
        return;
    }
    if (it != held_.end()) return;  // already down
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (kActions[i].controls != controls_) continue;
        const auto& keys = bindings_.keys[i];
        if (std::find(keys.begin(), keys.end(), code) == keys.end()) continue;
        // A key sends the action's game key even where the action has a game button: only the pad
        // uses that. The first match ends the search, so one press serves one action.
        Press({false, code, kActions[i].gameKey, false}, game);
        return;
    }
}

void KeyMapper::Button(int button, bool down, InputState& game) {
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.button && h.from == button; });
    if (!down) {
        if (it != held_.end()) Release(static_cast<std::size_t>(it - held_.begin()), game);
        return;
    }
    // A button reported down twice is held once, so one release is enough to free it.
    if (it != held_.end()) return;
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (kActions[i].controls != controls_ || bindings_.pad[i] != button) continue;
        // With the defaults, pad button 1 in flight sets game button 1. A button bound to GIVE UP
        // presses Esc instead, as that action has no game button.
        const bool toButton = kActions[i].gameButton >= 0;
        Press({true, button, toButton ? kActions[i].gameButton : kActions[i].gameKey, toButton}, game);
        return;
    }
}

}  // namespace zavok
