// The scrolling backdrop: two copies each of the sky and the rocks, and the
// sky's tint.
#pragma once
#include <array>
#include <cstdint>

#include "core/fields.h"

namespace zavok {

struct Scenery {
    std::array<std::int32_t, 2> skyX{0, 320};
    std::array<std::int32_t, 2> rockX{0, 320};
    std::array<int, 3> skyTint{255, 255, 255};

    // The layers scroll on over a new game; only the red sky goes.
    template <class V>
    static void Fields(V&& v) {
        v("sky", &Scenery::skyX, kKeep, 44);
        v("rocks", &Scenery::rockX, kKeep, 45);
        v("skyTint", &Scenery::skyTint, kNewGame | kNewLevel, 46);
    }
};

}  // namespace zavok
