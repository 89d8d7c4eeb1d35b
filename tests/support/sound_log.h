// What a replay makes the game play, frame by frame: the sounds the headless
// platform records (as the dump's "sounds" and "stopped" list them), with a
// little of the game's state beside them to tell where in the game it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/game.h"

namespace zavok::testing {

struct FrameSounds {
    std::vector<std::string> started, stopped;
    std::vector<std::string> loopsAfter;  // looping sounds (music) playing once the frame has run
    std::int32_t bossEnergy = 0;
    Weapon weapon = WeaponSingle;
};

// frames[i] is frame i + 1 (frames count from 1; start-up's sounds come with frame 1).
struct SoundLog {
    std::vector<FrameSounds> frames;
    std::size_t Starts(std::size_t first, std::size_t count) const;
    // The first of the `count` frames in a row with the most sound starts.
    std::size_t Busiest(std::size_t count) const;
};

// Plays a replay file on the headless platform. False with a reason.
bool LogReplaySounds(const std::string& replayPath, SoundLog& out, std::string& error);

}  // namespace zavok::testing
