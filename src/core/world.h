// One level's play as a value: everything a level's play changes, with the
// level it plays. A copy is a snapshot that goes on exactly as the original
// would (the lists are copied object by object, in their order).
//
// Some of it outlives a game by the rules of play (the random generator, the
// scenery, the boss, the dragon's tint...): the next game and the next level
// start from the world before them, and each owner's field list says which
// of its fields start afresh (kNewGame, kNewLevel) and which carry over.
#pragma once
#include <cstdint>

#include "core/level_def.h"
#include "core/lists.h"
#include "core/run.h"
#include "enemies/boss.h"
#include "pickups/scenery.h"
#include "platform/random.h"
#include "player/dragon.h"

namespace zavok {

struct World {
    const LevelDef* level = nullptr;  // the level played; lives as long as the game
    Run run;
    Dragon dragon;
    Boss boss;
    Scenery scenery;
    Lists lists;
    Random rng;

    // Every owner of the world's state, with the name of its object in the
    // dump (none: its dumped fields stand among the frame's own keys), in
    // the dump's order.
    template <class V>
    void VisitOwners(V&& v) {
        v(nullptr, run);
        v("dragon", dragon);
        v("boss", boss);
        v("scenery", scenery);
        v(nullptr, lists);
    }
    template <class V>
    void VisitOwners(V&& v) const {
        const_cast<World*>(this)->VisitOwners([&](const char* name, const auto& owner) { v(name, owner); });
    }

    // A new game of `def`, begun at the clock's `ms`: the fields marked
    // kNewGame take their starting values, the rest carry over.
    void StartGame(const LevelDef& def, std::uint32_t ms) { Start(def, ms, kNewGame); }
    // The next level of the same game: the fields marked kNewLevel start
    // afresh; the score, the lives and the weapon carry over.
    void StartLevel(const LevelDef& def, std::uint32_t ms) { Start(def, ms, kNewLevel); }

    // Frees the objects removed from the lists; between frames.
    void CollectRemoved() {
        lists.ForEachList([](auto& list) { list.Collect(); });
    }
    // Enemies, shots, explosions, bullets, fruit, items.
    void EmptyLists() {
        lists.ForEachList([](auto& list) { list.Clear(); });
    }

private:
    void Start(const LevelDef& def, std::uint32_t ms, unsigned mark);
};

}  // namespace zavok
