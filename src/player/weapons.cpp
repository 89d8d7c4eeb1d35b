#include "player/weapons.h"

#include <iterator>

#include "core/play.h"

namespace zavok {

namespace {

// In the order of the Weapon values.
constexpr WeaponKind kWeapons[] = {
    {"single", 8, &Assets::dragonFire, {TPlayerShot::CreateShot, nullptr, nullptr}, 0, ShotLook::Flame, false},
    // The sound keeps the volley's pace, though the volley is empty.
    {"stream", 8, &Assets::dragonFire, {nullptr, nullptr, nullptr}, 10, ShotLook::Spark, true},
    // Up, ahead and down.
    {"triple", 16, &Assets::dragonFire, {TPlayerShot::CreateShotUp, TPlayerShot::CreateShot, TPlayerShot::CreateShotDown},
     0, ShotLook::Flame, false},
};

}  // namespace

const WeaponKind& WeaponOf(Weapon w) { return w < std::size(kWeapons) ? kWeapons[w] : kWeapons[WeaponSingle]; }

const char* WeaponName(Weapon w) { return w < std::size(kWeapons) ? kWeapons[w].name : "?"; }

}  // namespace zavok
