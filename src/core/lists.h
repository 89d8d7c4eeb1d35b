// The six lists of things in flight, and the clock of the explosions' frames.
#pragma once
#include <cstdint>
#include <type_traits>

#include "enemies/bullet.h"
#include "enemies/enemy.h"
#include "pickups/explosion.h"
#include "pickups/fruit.h"
#include "pickups/item.h"
#include "player/shot.h"
#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct Lists {
    ObjectList<TEnemy> enemyList;
    ObjectList<TEnemyBullet> enemyBulletList;
    ObjectList<TPlayerShot> playerShotList;
    ObjectList<TExplosion> explosionList;
    ObjectList<TFruit> fruitList;
    ObjectList<TItem> itemList;
    std::int32_t explosionClock = 0;  // set from the clock at start-up
    std::int32_t explosionDelay = 25;

    // Calls `f` on each of the six lists, in their order here.
    template <class F>
    void ForEachList(F&& f) {
        Fields([&](const char*, auto member, unsigned, int) {
            if constexpr (IsObjectList<std::decay_t<decltype(this->*member)>>::value) f(this->*member);
        });
    }

    // A new game empties every list. The explosions' frames follow the
    // millisecond clock, so neither they nor their clock are hashed.
    template <class V>
    static void Fields(V&& v) {
        v("enemies", &Lists::enemyList, kNewGame | kNewLevel, 48);
        v("enemyBullets", &Lists::enemyBulletList, kNewGame | kNewLevel, 49);
        v("playerShots", &Lists::playerShotList, kNewGame | kNewLevel, 50);
        v("explosions", &Lists::explosionList, kNewGame | kNewLevel, kUnhashed);
        v("fruits", &Lists::fruitList, kNewGame | kNewLevel, 51);
        v("items", &Lists::itemList, kNewGame | kNewLevel, 52);
        v("explosionClock", &Lists::explosionClock, kUndumped, kUnhashed);
        v("explosionDelay", &Lists::explosionDelay, kUndumped, kUnhashed);
    }
};

}  // namespace zavok
