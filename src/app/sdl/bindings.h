// The player's keys and pad buttons for the game's actions. The game keeps
// its own fixed keys (the arrows, Space, Enter, Esc, P; the pad's B and X);
// the window program turns what the player presses into those keys for the
// screen at hand, flying or the menus. A recording holds what the game was
// given, so it plays the same with anyone's bindings.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace zavok {

// Where the player is: each has its own actions, and one key may serve an
// action of each (the arrows fly and move through the menus).
enum class Controls : std::uint8_t { Flying, Menus };

enum class PlayerAction : std::uint8_t {
    Up, Down, Left, Right, Fire, GiveUp, Credits,  // flying
    MenuUp, MenuDown, Confirm, Back, Continue,     // the menus
};
constexpr std::size_t kActionCount = 12;
constexpr std::size_t kMaxKeysPerAction = 4;

struct ActionInfo {
    std::string_view name;    // in the settings file: bind.NAME, pad.NAME
    std::string_view label;   // in the settings overlay
    Controls controls;
    int gameKey;              // the game's own key for it
    int gameButton;           // the game's own pad button, -1: the pad gives the key
};
const ActionInfo& InfoOf(PlayerAction a);
bool ActionByName(std::string_view name, PlayerAction& out);

// A key by its name: the names of the input scripts (enter, esc, space,
// left, up, right, down, p), a letter or digit, f1 to f24, the names of the
// other keys (tab, comma, kp_plus, ...), or a virtual-key code in decimal.
bool KeyByName(std::string_view name, int& code);
std::string NameOfKey(int code);
// A pad button by its name (a, b, x, y, back, guide, start, leftstick,
// rightstick, leftshoulder, rightshoulder) or its number.
bool ButtonByName(std::string_view name, int& button);
std::string NameOfButton(int button);
// The pad buttons that open the settings: they serve no action.
constexpr int kPadBack = 4, kPadGuide = 5, kPadStart = 6;
// Every key name and button name, for the help and the manual.
std::string KeyNamesText();

struct Bindings {
    std::array<std::vector<int>, kActionCount> keys;  // virtual-key codes, at most kMaxKeysPerAction each
    std::array<int, kActionCount> pad{};              // a pad button; -1: none

    static Bindings Defaults();
    std::vector<int>& Keys(PlayerAction a) { return keys[static_cast<std::size_t>(a)]; }
    const std::vector<int>& Keys(PlayerAction a) const { return keys[static_cast<std::size_t>(a)]; }
    int& Pad(PlayerAction a) { return pad[static_cast<std::size_t>(a)]; }
    int Pad(PlayerAction a) const { return pad[static_cast<std::size_t>(a)]; }
    // The other action of the same screen that `key` (or `button`) already
    // serves; false when none does.
    bool KeyTaken(PlayerAction a, int key, PlayerAction& by) const;
    bool ButtonTaken(PlayerAction a, int button, PlayerAction& by) const;
    bool operator==(const Bindings&) const = default;
};

// Turns the player's keys and buttons into the game's, as they go down and
// up. A key or button serves the action it is bound to on the screen at hand
// when it goes down, and lets that go when it comes up, whatever the screen
// then: held and pressed exactly as a real key of the game would be. Keys
// bound to nothing on the screen reach the game not at all.
class KeyMapper {
public:
    explicit KeyMapper(const Bindings& b) : bindings_(b) {}
    void SetBindings(const Bindings& b) { bindings_ = b; }
    const Bindings& Current() const { return bindings_; }
    void SetControls(Controls c) { controls_ = c; }
    Controls ControlsNow() const { return controls_; }

    void Key(int code, bool down, InputState& game);
    void Button(int button, bool down, InputState& game);

private:
    struct Held {
        bool button;  // a pad button, else a key
        int from;     // the player's key or button
        int to;       // the game's key, or its button (when toButton)
        bool toButton;
    };
    void Press(const Held& h, InputState& game);
    void Release(std::size_t i, InputState& game);
    int Count(int to, bool toButton) const;

    Bindings bindings_;
    Controls controls_ = Controls::Menus;
    std::vector<Held> held_;
};

}  // namespace zavok
