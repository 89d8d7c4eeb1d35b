// What makes a level: its timetable and the frames of its phases, the boss's
// energy and the text of its intro.
#pragma once
#include <cstdint>
#include <vector>

#include "enemies/waves.h"

namespace zavok {

struct LevelDef {
    const char* introText;
    std::vector<SpawnRow> timetable;  // expanded once from the waves, in the order of the frames
    std::int32_t doublePaceAfter;     // from the frame after this, every enemy moves twice a frame
    std::int32_t redSkyFrom;          // the sky flickers red, the boss is coming
    std::int32_t warpFrames[2];       // the two warp sounds, the second over the tail of the first
    std::int32_t bossFrom;            // the boss phase, to the end of the level
    std::int32_t bossEnergy;
};

// The game's levels, in the order they are played: a new game starts with
// the first, and beating a level's boss leads to the next one's intro (after
// the last, to the credits).
std::vector<const LevelDef*> GameLevels();

const LevelDef& LevelOne();

}  // namespace zavok
