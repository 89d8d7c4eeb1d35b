// The input as the game reads it, built from the one input value it is
// given each frame. The game keeps its own counts of presses not yet read:
// a key pressed while no screen looks at it is still there for the next one
// that does, until read or flushed.
#pragma once
#include <cstdint>

#include "core/actions.h"
#include "platform/platform.h"

namespace zavok {

class GameInput {
public:
    // At the start of each frame, with that frame's input.
    void Take(const InputState& frame);

    // An action through the binding table. Held: its key or joypad button
    // is held or its axis pushed all the way. Pressed: its key was pressed
    // since its last test (read and zeroed), else its joypad button is held,
    // else its mouse button was pressed (read and zeroed); the first that
    // holds ends the test, so a pending click survives a key press.
    bool Held(Action a) const;
    bool Pressed(Action a, Devices from = Devices::All);

    bool KeyPressed(int key);  // pressed since its last test: reads and zeroes the count
    bool KeyDown(int key) const;
    // Every key's count and held state, not the mouse or the joypad. A key
    // let go of counts as held again only once it goes down anew.
    void FlushKeys();
    bool MousePressed(int button);  // reads and zeroes
    bool JoyButtonDown(int button) const { return state_.JoyButtonDown(button); }
    float JoyAxis(int axis) const { return state_.JoyAxis(axis); }  // 0 = x, 1 = y; 0 without a joypad
    bool QuitRequested() const { return state_.quit; }
    std::uint32_t Millis() const { return state_.ms; }  // the clock as the frame began

private:
    InputState state_;  // the counts are those not yet read
};

}  // namespace zavok
