#include "platform/sdl/limiter.h"

#include <algorithm>
#include <cmath>

namespace zavok {

namespace {

constexpr std::size_t kRing = Limiter::kLookahead + 1;
constexpr double kReleaseSeconds = 0.08;

}  // namespace

Limiter::Limiter(int rate)
    : release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate))),
      delayed_(2 * kRing, 0.0f),
      needed_(kRing, 1.0f),
      lowest_(kRing, 1.0f) {}

float Limiter::GainFor(float peak) {
    if (peak <= kThreshold) return 1.0f;
    const float room = kCeiling - kThreshold;
    return (kThreshold + room * std::tanh((peak - kThreshold) / room)) / peak;
}

void Limiter::Process(float* stereo, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        float* s = stereo + 2 * i;
        const double want = GainFor(std::max(std::fabs(s[0]), std::fabs(s[1])));
        // Down at once, back up slowly; exactly 1 again once close.
        held_ = want < held_ ? want : held_ + (want - held_) * release_;
        if (held_ > 0.99999) held_ = 1.0;
        // The frame that leaves now came in kLookahead frames ago. Every
        // gain that a frame still in the line needs is reached by a ramp
        // (the mean of the lowest gains over the look-ahead), so the gain
        // is down in time and never jumps.
        delayed_[2 * at_] = s[0];
        delayed_[2 * at_ + 1] = s[1];
        const float need = static_cast<float>(held_);
        needBelow_ += static_cast<int>(need < 1.0f) - static_cast<int>(needed_[at_] < 1.0f);
        needed_[at_] = need;
        float gain = 1.0f;
        // Most of the time nothing in either ring is below full gain: then
        // the lowest is 1 and the mean of those ones is exactly 1, and the
        // two walks over the rings (most of the mixer's time) are skipped.
        if (needBelow_ > 0 || lowestBelow_ > 0) {
            const float lowest = *std::min_element(needed_.begin(), needed_.end());
            lowestBelow_ += static_cast<int>(lowest < 1.0f) - static_cast<int>(lowest_[at_] < 1.0f);
            lowest_[at_] = lowest;
            float sum = 0.0f;
            for (float g : lowest_) sum += g;
            gain = sum / static_cast<float>(kRing);
        }
        at_ = (at_ + 1) % kRing;
        const float outL = delayed_[2 * at_], outR = delayed_[2 * at_ + 1];
        s[0] = outL * gain;
        s[1] = outR * gain;
    }
}

}  // namespace zavok
