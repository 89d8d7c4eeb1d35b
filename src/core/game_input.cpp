/*
 * Merges each frame's input into one running state that the tests read. Press counts add up across
 * frames until spent, while joypad, quit request and clock are replaced outright.
 */
#include "core/game_input.h"

namespace zavok {

void GameInput::Take(const InputState& frame) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(kKeyCount); ++k) {
        // A key not marked in keySet keeps its earlier held state, so one flushed while down stays
        // false until a frame marks it again.
        if (frame.keySet[k]) state_.held[k] = frame.held[k];
        state_.presses[k] += frame.presses[k];
    }
    for (std::size_t b = 0; b < state_.mousePresses.size(); ++b) state_.mousePresses[b] += frame.mousePresses[b];
    state_.joyPresent = frame.joyPresent;
    state_.joyButtons = frame.joyButtons;
    state_.joyAxes = frame.joyAxes;
    state_.quit = frame.quit;
    state_.ms = frame.ms;
}

bool GameInput::Held(Action a) const {
    const Binding& b = BindingOf(a);
    // The axis must match exactly: -0.9 is not -1.0.
    return (b.key >= 0 && KeyDown(b.key)) || (b.joyButton >= 0 && JoyButtonDown(b.joyButton)) ||
           (b.joyAxis >= 0 && JoyAxis(b.joyAxis) == b.axisAt);
}

bool GameInput::Pressed(Action a, Devices from) {
    const Binding& b = BindingOf(a);
    if (b.key >= 0 && KeyPressed(b.key)) return true;
    // Leaves a pending click counted for a later test.
    if (from == Devices::KeysOnly) return false;
    return (b.joyButton >= 0 && JoyButtonDown(b.joyButton)) || (b.mouseButton >= 0 && MousePressed(b.mouseButton));
}

bool GameInput::KeyPressed(int key) {
    if (key < 0 || key >= kKeyCount) return false;
    int& n = state_.presses[static_cast<std::size_t>(key)];
    const bool pressed = n > 0;
    // Three presses since the last test answer true once. Actions sharing a key share its count:
    // testing Fire also spends Continue's Space.
    n = 0;
    return pressed;
}

bool GameInput::KeyDown(int key) const {
    return key >= 0 && key < kKeyCount && state_.held[static_cast<std::size_t>(key)];
}

void GameInput::FlushKeys() {
    state_.held.fill(false);
    state_.presses.fill(0);
}

bool GameInput::MousePressed(int button) {
    if (button < 0 || button >= static_cast<int>(state_.mousePresses.size())) return false;
    int& n = state_.mousePresses[static_cast<std::size_t>(button)];
    const bool pressed = n > 0;
    n = 0;
    return pressed;
}

}  // namespace zavok
