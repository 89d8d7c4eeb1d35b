// What the player can do, and the one table of the game's own keys, joypad
// and mouse for each action. The table is part of the rules of play: a
// player's own keys are turned into these by the programs, so a replay holds
// what the game was given.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace zavok {

enum class Action : std::uint8_t {
    FlyUp,
    FlyDown,
    FlyLeft,
    FlyRight,
    Fire,
    MenuUp,
    MenuDown,
    Confirm,        // the menu's choice
    Back,           // give up the level, leave the credits, quit from the title
    Continue,       // on from game over
    SkipToCredits,  // straight to the credits from the level
    Count
};

// An action's key, joypad button (held), joypad axis pushed all the way to
// `axisAt`, and mouse button (pressed); -1: none of that kind.
struct Binding {
    int key = -1;
    int joyButton = -1;
    int joyAxis = -1;  // 0 x, 1 y
    float axisAt = 0.0f;
    int mouseButton = -1;
};

inline constexpr Binding kBindings[static_cast<int>(Action::Count)] = {
    {vk::Up, -1, 1, -1.0f},         // FlyUp
    {vk::Down, -1, 1, 1.0f},        // FlyDown
    {vk::Left, -1, 0, -1.0f},       // FlyLeft
    {vk::Right, -1, 0, 1.0f},       // FlyRight
    {vk::Space, 1},                 // Fire
    {vk::Up},                       // MenuUp
    {vk::Down},                     // MenuDown
    {vk::Enter, 2, -1, 0.0f, 1},    // Confirm
    {vk::Esc},                      // Back
    {vk::Space},                    // Continue
    {vk::P},                        // SkipToCredits
};

constexpr const Binding& BindingOf(Action a) { return kBindings[static_cast<int>(a)]; }

// Which of its devices a screen listens to for an action.
enum class Devices : std::uint8_t { All, KeysOnly };

}  // namespace zavok
