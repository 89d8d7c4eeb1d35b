// The limiter on the final mix, fed by hand: untouched below its threshold,
// never past its ceiling, and no jump in the gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sdl/limiter.h"

namespace zavok {
namespace {

// Stereo frames: a 440 Hz tone whose level follows `level(seconds)`.
std::vector<float> Shaped(std::size_t frames, float (*level)(float)) {
    std::vector<float> s(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / 44100.0f;
        const float x = level(t) * std::sin(2.0f * 3.14159265f * 440.0f * t);
        s[2 * i] = x;
        s[2 * i + 1] = -0.5f * x;
    }
    return s;
}

// Runs the limiter in the mixer's buffers of 1024 frames.
std::vector<float> Limited(std::vector<float> s) {
    Limiter limiter(44100);
    for (std::size_t at = 0; at < s.size(); at += 2048)
        limiter.Process(s.data() + at, std::min<std::size_t>(1024, (s.size() - at) / 2));
    return s;
}

TEST(Limiter, BelowTheThresholdEverySamplePassesAsItIsOnlyLater) {
    const std::vector<float> in = Shaped(44100, [](float) { return 0.6f; });
    const std::vector<float> out = Limited(in);
    const std::size_t lag = 2 * Limiter::kLookahead;
    for (std::size_t i = 0; i < lag; ++i) ASSERT_EQ(out[i], 0.0f);
    std::size_t same = 0;
    for (std::size_t i = lag; i < out.size(); ++i) same += out[i] == in[i - lag];
    EXPECT_EQ(same, out.size() - lag);
}

TEST(Limiter, LoudPartsStayUnderTheCeilingAndTheGainMovesSmoothly) {
    // Quiet, then suddenly three times full scale, then quiet again.
    const std::vector<float> in = Shaped(4 * 44100, [](float t) { return t >= 1.0f && t < 2.0f ? 3.0f : 0.3f; });
    const std::vector<float> out = Limited(in);
    const std::size_t lag = 2 * Limiter::kLookahead;
    float peak = 0.0f, worstStep = 0.0f;
    for (std::size_t i = lag; i < out.size(); i += 2) {
        peak = std::max(peak, std::fabs(out[i]));
        // The gain, where the input is far enough from zero to show it.
        if (std::fabs(in[i - lag]) > 0.2f && i >= lag + 2 && std::fabs(in[i - lag - 2]) > 0.2f)
            worstStep = std::max(worstStep, std::fabs(out[i] / in[i - lag] - out[i - 2] / in[i - lag - 2]));
    }
    EXPECT_LE(peak, Limiter::kCeiling * 1.000001f);
    EXPECT_GT(peak, 0.95f * Limiter::kCeiling) << "limits, not mutes";
    EXPECT_LT(worstStep, 1.5f / Limiter::kLookahead) << "a ramp over the look-ahead, not a jump";
    // A second after the loud part the quiet tone is untouched again.
    for (std::size_t i = 2 * 44100 * 3; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - lag]) << i;
}

// The limiter as first written, every frame walking both rings: the
// limiter skips those walks while nothing in them is below full gain, and
// must give the very same samples.
std::vector<float> LimitedByTheWholeWalk(std::vector<float> s) {
    constexpr std::size_t ring = Limiter::kLookahead + 1;
    const double release = 1.0 - std::exp(-1.0 / (0.08 * 44100));
    double held = 1.0;
    std::size_t at = 0;
    std::vector<float> delayed(2 * ring, 0.0f), needed(ring, 1.0f), lowest(ring, 1.0f);
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const double want = Limiter::GainFor(std::max(std::fabs(s[2 * i]), std::fabs(s[2 * i + 1])));
        held = want < held ? want : held + (want - held) * release;
        if (held > 0.99999) held = 1.0;
        delayed[2 * at] = s[2 * i];
        delayed[2 * at + 1] = s[2 * i + 1];
        needed[at] = static_cast<float>(held);
        lowest[at] = *std::min_element(needed.begin(), needed.end());
        float sum = 0.0f;
        for (float g : lowest) sum += g;
        const float gain = sum / static_cast<float>(ring);
        at = (at + 1) % ring;
        s[2 * i] = delayed[2 * at] * gain;
        s[2 * i + 1] = delayed[2 * at + 1] * gain;
    }
    return s;
}

TEST(Limiter, SkippingTheQuietWalksChangesNoSample) {
    // Quiet, loud bursts of several lengths (one frame, a few, longer than
    // the look-ahead), the release back to full gain, and noise near the
    // threshold that goes over it now and then.
    std::vector<float> in = Shaped(3 * 44100, [](float t) {
        if (t >= 0.5f && t < 0.50003f) return 2.0f;
        if (t >= 0.8f && t < 0.8003f) return 1.5f;
        if (t >= 1.2f && t < 1.6f) return 3.0f;
        return 0.4f;
    });
    std::uint32_t x = 12345;
    for (std::size_t i = 2 * 2 * 44100; i < in.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        in[i] = (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 1.4f;
    }
    const std::vector<float> fast = Limited(in), whole = LimitedByTheWholeWalk(in);
    ASSERT_EQ(fast.size(), whole.size());
    std::size_t lowered = 0;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        ASSERT_EQ(fast[i], whole[i]) << "sample " << i;
        lowered += i >= 2 * Limiter::kLookahead && fast[i] != in[i - 2 * Limiter::kLookahead];
    }
    EXPECT_GT(lowered, 44100u) << "the loud parts were limited";
}

TEST(Limiter, TheKneeBendsSmoothlyTowardsTheCeiling) {
    EXPECT_EQ(Limiter::GainFor(0.1f), 1.0f);
    EXPECT_EQ(Limiter::GainFor(Limiter::kThreshold), 1.0f);
    float last = Limiter::kThreshold;
    for (float peak = Limiter::kThreshold + 0.01f; peak < 8.0f; peak += 0.01f) {
        const float out = peak * Limiter::GainFor(peak);
        ASSERT_GE(out, last - 1e-6f) << "louder in, no quieter out";
        ASSERT_LE(out, Limiter::kCeiling * 1.000001f);
        last = out;
    }
}

}  // namespace
}  // namespace zavok
