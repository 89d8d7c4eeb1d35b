// A power-up token that flies in from the right.
#pragma once
#include <cstdint>

#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct LevelContext;

class TItem {
public:
    ListNode<TItem>* link = nullptr;
    float x = 0, y = 0;
    float speed = 0;
    std::int32_t kind = 0;  // 0 triple, 1 stream, 2 extra life; also the picture frame
    std::int32_t tintRed = 0, tintGreen = 0, tintBlue = 0;

    // Its speed and the red of its tint never change: not hashed.
    template <class V>
    static void Fields(V&& v) {
        v("x", &TItem::x, kKeep, 0);
        v("y", &TItem::y, kKeep, 1);
        v("kind", &TItem::kind, kKeep, 2);
        v("tintGreen", &TItem::tintGreen, kUndumped, 3);
        v("tintBlue", &TItem::tintBlue, kUndumped, 4);
        v("speed", &TItem::speed, kUndumped, kUnhashed);
        v("tintRed", &TItem::tintRed, kUndumped, kUnhashed);
    }

    static TItem* Create(LevelContext& g, float x, float y, int kind);

    void Update(LevelContext& g);
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    void AddTo(ObjectList<TItem>& list) { link = list.Append(std::unique_ptr<TItem>(this)); }
};

}  // namespace zavok
