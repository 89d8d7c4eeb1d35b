// What the SDL platform keeps about the mixer: who plays on each channel,
// how many buffers the mixer has made, and the limiter on the final mix.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/limiter.h"

namespace zavok {

// One mixer channel and the playback on it.
struct Voice {
    std::uint32_t generation = 0;  // bumped at every playback started on it
    std::uint64_t started = 0;     // when (counted in playbacks) its playback began
    SoundId sound = -1;
    std::uint64_t mixedBefore = 0;  // buffers the mixer had made when it began
    bool fading = false;            // giving way to a newer copy of its sound
    std::atomic<int> fadeLeft{0};   // frames of that fade still to go; the mixer counts them down
};

struct SoundMix {
    std::unique_ptr<Voice[]> voices;  // one per channel (atomics: never moved)
    int channels = 0;
    std::atomic<std::uint64_t> buffersMixed{0};
    std::atomic<std::uint64_t> framesMixed{0};  // sample frames the mixer has made: the sound's own clock
    std::unique_ptr<Limiter> limiter;
    std::uint64_t playbacksStarted = 0;
    std::uint32_t musicGeneration = 0;  // bumped at every music playback started
};

}  // namespace zavok
