// A short burst where an enemy was destroyed.
#pragma once
#include <cstdint>

#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct LevelContext;

class TExplosion {
public:
    float x = 0, y = 0;
    std::uint8_t frame = 0;
    ListNode<TExplosion>* link = nullptr;

    // Its frames follow the millisecond clock: not hashed.
    template <class V>
    static void Fields(V&& v) {
        v("x", &TExplosion::x, kKeep, kUnhashed);
        v("y", &TExplosion::y, kKeep, kUnhashed);
        v("frame", &TExplosion::frame, kKeep, kUnhashed);
    }

    static TExplosion* Create(LevelContext& g, float x, float y);

    void Update(LevelContext& g);
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    void AddTo(ObjectList<TExplosion>& list) { link = list.Append(std::unique_ptr<TExplosion>(this)); }
};

}  // namespace zavok
