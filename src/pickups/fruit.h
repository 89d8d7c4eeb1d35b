// The fruit a destroyed enemy leaves behind.
#pragma once
#include <cstdint>

#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct LevelContext;

class TFruit {
public:
    ListNode<TFruit>* link = nullptr;
    float x = 0, y = 0;
    // Taken from y each update, then lowered by 0.15: from 3.25 the fruit rises for 22 updates and
    // falls from the 23rd.
    float riseSpeed = 0;
    // Also decides the score: a caught frame 4 nets -200 (-300 + 100), the others +100.
    std::int32_t frame = 0;

    template <class V>
    static void Fields(V&& v) {
        v("x", &TFruit::x, kKeep, 0);
        v("y", &TFruit::y, kKeep, 1);
        v("frame", &TFruit::frame, kKeep, 3);
        v("riseSpeed", &TFruit::riseSpeed, kKeep, 2);
    }

    static TFruit* Create(LevelContext& g, float x, float y, int frame);

    void Update(LevelContext& g);
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    void AddTo(ObjectList<TFruit>& list) { link = list.Append(std::unique_ptr<TFruit>(this)); }
};

}  // namespace zavok
