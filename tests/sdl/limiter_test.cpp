// The limiter on the final mix, fed by hand: untouched below its threshold,
// never past its ceiling, and no jump in the gain.
#include <gtest/gtest.h>

#include <cmath>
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
