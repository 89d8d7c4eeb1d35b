// The dragon the player steers, its weapon and its score stage.
#pragma once
#include <cstdint>

#include "player/shot.h"
#include "core/fields.h"

namespace zavok {

// The values index the kWeapons table, so a new one needs its row at the same place there. A value
// past the table gets the single weapon's row from WeaponOf and "?" from WeaponName.
enum Weapon : std::uint8_t { WeaponSingle, WeaponStream, WeaponTriple };

const char* WeaponName(Weapon w);

struct Dragon {
    float x = 50, y = 120;
    float speedX = 0, speedY = 0;
    float thrust = 0.2f;
    std::uint8_t frame = 0;
    // HitBoss puts the boss back to frame 0 whenever this is 0.
    std::uint8_t firing = 0;
    std::uint8_t fireDelay = 8;
    Weapon weapon = WeaponSingle;
    std::uint8_t wingFrame = 0;
    std::uint8_t wingDelay = 25;
    std::int32_t wingClock = 0;  // set from the clock when the level starts
    std::uint8_t tintG = 254, tintB = 254;
    std::uint8_t hit = 0;
    std::uint8_t dead = 0;
    float angle = 0;
    float spin = 0;
    float fallSpeed = 3.25f;
    // Sets how far a shot with a reach may fly: stages 0 to 3 allow 50, 100, 150 or 200 pixels
    // past the dragon's present x, so at x = 50 stage 2 ends at 200. A higher stage uses the fixed
    // line x = 270, wherever the dragon is.
    std::uint8_t scoreStage = 0;
    ShotColour shotColour{255, 0, 50};

    // The red flash of a hit and the colour of the last flame outlive a game.
    template <class V>
    static void Fields(V&& v) {
        v("x", &Dragon::x, kNewGame | kNewLevel, 18);
        v("y", &Dragon::y, kNewGame | kNewLevel, 19);
        v("speedX", &Dragon::speedX, kNewGame | kNewLevel, 20);
        v("speedY", &Dragon::speedY, kNewGame | kNewLevel, 21);
        v("thrust", &Dragon::thrust, kNewGame | kNewLevel | kUndumped, 22);
        v("frame", &Dragon::frame, kNewGame | kNewLevel, 23);
        // Without kNewLevel the weapon is carried into the next level; a new game goes back to the
        // single one.
        v("weapon", &Dragon::weapon, kNewGame, 26);
        v("fireDelay", &Dragon::fireDelay, kNewGame | kNewLevel, 25);
        v("firing", &Dragon::firing, kNewGame | kNewLevel, 24);
        v("hit", &Dragon::hit, kNewGame | kNewLevel, 29);
        v("dead", &Dragon::dead, kNewGame | kNewLevel, 30);
        v("angle", &Dragon::angle, kNewGame | kNewLevel, 31);
        v("spin", &Dragon::spin, kNewGame | kNewLevel, 32);
        v("fallSpeed", &Dragon::fallSpeed, kNewGame | kNewLevel, 33);
        v("tintG", &Dragon::tintG, kKeep, 27);
        v("tintB", &Dragon::tintB, kKeep, 28);
        v("scoreStage", &Dragon::scoreStage, kNewGame | kNewLevel, 34);
        v("wingFrame", &Dragon::wingFrame, kNewGame | kNewLevel, kUnhashed);
        v("wingDelay", &Dragon::wingDelay, kUndumped, kUnhashed);
        v("wingClock", &Dragon::wingClock, kUndumped, kUnhashed);
        v("shotColour", &Dragon::shotColour, kUndumped, kUnhashed);
    }
};

}  // namespace zavok
