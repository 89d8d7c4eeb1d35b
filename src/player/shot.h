// One puff of the dragon's fire.
#pragma once
#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct LevelContext;

struct ShotColour {
    int r = 0, g = 0, b = 0;
};

class TPlayerShot {
public:
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    ShotColour colour;
    float angle = 0;
    float spin = 0;
    ListNode<TPlayerShot>* link = nullptr;

    // Of the colour only the green varies (the hash takes only it).
    template <class V>
    static void Fields(V&& v) {
        v("x", &TPlayerShot::x, kKeep, 0);
        v("y", &TPlayerShot::y, kKeep, 1);
        v("dx", &TPlayerShot::dx, kKeep, 2);
        v("dy", &TPlayerShot::dy, kKeep, 3);
        v("colour", &TPlayerShot::colour, kUndumped, 4);
        v("angle", &TPlayerShot::angle, kKeep, 5);
        v("spin", &TPlayerShot::spin, kUndumped, 6);
    }

    // Flies ahead: an update adds 0.15 to dx before moving, so the first two steps are 5.15 and
    // 5.3. The spin takes a draw from g.rng, which shifts the random picks that follow.
    static TPlayerShot* CreateShot(LevelContext& g, float x, float y, ShotColour colour);
    static TPlayerShot* CreateShotUp(LevelContext& g, float x, float y, ShotColour colour);
    static TPlayerShot* CreateShotDown(LevelContext& g, float x, float y, ShotColour colour);

    void Update(LevelContext& g);
    // One update may call this more than once (the reach, two enemies, the boss) and goes on using
    // the shot afterwards.
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    // The list's unique_ptr takes ownership, so the shot must come from new and be added only
    // once.
    void AddTo(ObjectList<TPlayerShot>& list) { link = list.Append(std::unique_ptr<TPlayerShot>(this)); }
};

}  // namespace zavok
