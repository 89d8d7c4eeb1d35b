// The run of the game: the level's clock, the score and the lives.
#pragma once
#include <cstdint>

#include "core/fields.h"

namespace zavok {

// One run of the level: its clock, the score and the lives. The best score
// outlives the runs.
struct Run {
    std::int32_t levelFrame = 0;
    std::int32_t levelStartMs = 0;  // set from the clock when the level starts
    std::int32_t score = 0;
    std::int32_t lives = 3;
    std::int32_t bestScore = 0;

    template <class V>
    static void Fields(V&& v) {
        v("levelFrame", &Run::levelFrame, kNewGame | kNewLevel | kDumpHead, 12);
        v("levelStartMs", &Run::levelStartMs, kUndumped, kUnhashed);
        v("score", &Run::score, kNewGame | kDumpHead, 13);
        v("lives", &Run::lives, kNewGame | kDumpHead, 14);
        v("bestScore", &Run::bestScore, kDumpHead, 15);
    }
};

}  // namespace zavok
