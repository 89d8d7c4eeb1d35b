// The dragon's weapons, one row each: a new weapon is a row here (and the
// creator of its shots, if it makes a new kind).
#pragma once
#include <cstdint>

#include "core/assets.h"
#include "player/dragon.h"
#include "player/shot.h"

namespace zavok {

struct LevelContext;

enum class ShotLook : std::uint8_t { Flame, Spark };

using ShotMaker = TPlayerShot* (*)(LevelContext&, float, float, ShotColour);

// While fire is held: a volley with a sound each time the delay runs out
// (then set to `reload`), and `flamesEachFrame` shots every frame. While the
// dragon holds the weapon, every shot in flight takes its look, and with
// `reach` dies at the reach of the score stage, turning as it flies.
struct WeaponKind {
    const char* name;  // as the dump shows it
    std::uint8_t reload;
    SoundId Assets::*sound;
    ShotMaker volley[3];
    int flamesEachFrame;
    ShotLook look;
    bool reach;
};

const WeaponKind& WeaponOf(Weapon w);

}  // namespace zavok
