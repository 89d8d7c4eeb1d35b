// A bullet of an enemy or of the boss.
#pragma once
#include <cstdint>

#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct LevelContext;

class TEnemyBullet {
public:
    ListNode<TEnemyBullet>* link = nullptr;
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    std::uint8_t kind = 0;  // 1 CreateLeft, 2 CreateAngled, 3 CreateDiagonal

    template <class V>
    static void Fields(V&& v) {
        v("kind", &TEnemyBullet::kind, kKeep, 4);
        v("x", &TEnemyBullet::x, kKeep, 0);
        v("y", &TEnemyBullet::y, kKeep, 1);
        v("dx", &TEnemyBullet::dx, kKeep, 2);
        v("dy", &TEnemyBullet::dy, kKeep, 3);
    }

    static TEnemyBullet* CreateLeft(LevelContext& g, float x, float y);
    static TEnemyBullet* CreateAngled(LevelContext& g, float x, float y, int angle);
    static TEnemyBullet* CreateDiagonal(LevelContext& g, float x, float y);

    void Update(LevelContext& g);
    // Update may call this several times for one bullet, at a corner for instance, and goes on
    // using x and y, so the object must outlive its unlinking; World::CollectRemoved frees it
    // between frames.
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    // The list takes ownership of `this`, so the bullet must come from new and be added only once.
    void AddTo(ObjectList<TEnemyBullet>& list) { link = list.Append(std::unique_ptr<TEnemyBullet>(this)); }
};

}  // namespace zavok
