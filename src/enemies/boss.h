// The boss at the end of the level, with its energy and the gauge that shows it.
#pragma once
#include <cstdint>

#include "core/fields.h"

namespace zavok {

// Nothing of the boss is set back by a new game but its energy, which the
// level gives it when it starts: a second game meets the boss where the
// first one left it.
struct Boss {
    std::int32_t x = 144, y = 104;
    std::int32_t speed = 2;
    std::int32_t stepX = 0, stepY = 0;
    std::int32_t runLeft = 0;
    std::int32_t sweep = 0;
    std::int32_t sweepStep = 15;
    float alpha = 0;
    std::int32_t frame = 0;
    std::int32_t energy = 0;  // none before the first game
    std::int32_t gaugeStep = 0;

    template <class V>
    static void Fields(V&& v) {
        v("bossEnergy", &Boss::energy, kDumpHead, 16);
        v("x", &Boss::x, kKeep, 35);
        v("y", &Boss::y, kKeep, 36);
        v("frame", &Boss::frame, kKeep, 43);
        v("alpha", &Boss::alpha, kKeep, 42);
        v("sweep", &Boss::sweep, kKeep, 40);
        v("sweepStep", &Boss::sweepStep, kKeep, 41);
        v("runLeft", &Boss::runLeft, kKeep, 39);
        v("stepX", &Boss::stepX, kKeep, 37);
        v("stepY", &Boss::stepY, kKeep, 38);
        v("gaugeStep", &Boss::gaugeStep, kKeep, 17);
        v("speed", &Boss::speed, kUndumped, kUnhashed);
    }
};

}  // namespace zavok
