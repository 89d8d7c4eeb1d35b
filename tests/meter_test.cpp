// The loudness and peak meter that masters the music, levels the effects and
// judges the game's mix: checked against signals whose figures are known.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meter/meter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Interleaved stereo: a tone on both sides for `seconds`, then silence.
std::vector<double> Tone(int rate, double hz, double amplitude, double seconds, double silence = 0.0,
                         double phase = 0.0) {
    // Lengths are cut to whole frames. A frame is one sample for each side, so the silence below
    // adds two zeros per frame.
    const auto frames = static_cast<std::size_t>(seconds * rate), quiet = static_cast<std::size_t>(silence * rate);
    std::vector<double> s;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate + phase);
        s.insert(s.end(), {x, x});
    }
    s.resize(s.size() + 2 * quiet, 0.0);
    return s;
}

// The standard tabulates these coefficients for 48 kHz, so this is the rate at which computed ones
// can be compared digit by digit. The next test covers 44100 and 22050 Hz through the level they
// read.
TEST(Meter, TheWeightingFiltersAt48kHzAreThePublishedOnes) {
    meter::Biquad shelf{}, highPass{};
    meter::KWeighting(48000, shelf, highPass);
    EXPECT_NEAR(shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR(shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR(shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR(shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR(shelf.a2, 0.73248077421585, 1e-9);
    EXPECT_NEAR(highPass.a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR(highPass.a2, 0.99007225036621, 1e-9);
}

TEST(Meter, AToneReadsAtItsLevelAndSilenceIsLeftOut) {
    struct Case {
        int rate;
        double seconds, silence;
    };
    // The third case tests the gate: 10 s of tone in 40 s of signal would read about 6 dB low,
    // near -29, if the silence were averaged in.
    for (const Case c : {Case{48000, 20.0, 0.0}, Case{44100, 20.0, 0.0}, Case{44100, 10.0, 30.0}, Case{22050, 5.0, 0.0}}) {
        SCOPED_TRACE(c.rate);
        // Each side of a sine has a mean square 3 dB under its peak level, and adding two equal
        // sides gives those 3 dB back. A peak of -23 dB (about 0.071) on both sides therefore
        // reads -23.
        const std::vector<double> s = Tone(c.rate, 997.0, std::pow(10.0, -23.0 / 20.0), c.seconds, c.silence);
        EXPECT_NEAR(meter::Integrated(meter::Signal{s, 2, c.rate}), -23.0, 0.1);
        EXPECT_NEAR(meter::MaxMomentary(meter::Signal{s, 2, c.rate}), -23.0, 0.1);
    }
    const std::vector<double> silent(44100 * 2, 0.0);
    EXPECT_EQ(meter::Integrated(meter::Signal{silent, 2, 44100}), meter::kSilent);
}

TEST(Meter, AShortSoundsLoudestMomentIsAveragedOverFourTenthsOfASecond) {
    // 0.1 s of the tone: a quarter of the window, 6 dB down.
    const std::vector<double> s = Tone(44100, 997.0, std::pow(10.0, -20.0 / 20.0), 0.1);
    EXPECT_NEAR(meter::MaxMomentary(meter::Signal{s, 2, 44100}), -26.0, 0.15);
    EXPECT_EQ(meter::Integrated(meter::Signal{s, 2, 44100}), meter::kSilent) << "shorter than one block";
}

TEST(Meter, TheTruePeakIsFoundBetweenTheSamples) {
    // A quarter of the rate, sampled 45 degrees off its peaks: every sample
    // is at 0.707 of the wave's height.
    const std::vector<double> s = Tone(44100, 11025.0, 0.5, 1.0, 0.0, kPi / 4.0);
    // Samples fall at 45, 135, 225 and 315 degrees, all about 0.354 in size for a height of 0.5. A
    // true peak taken from the samples alone would be 3 dB low, far outside the 0.2 dB allowed.
    const meter::Signal sig{s, 2, 44100};
    EXPECT_NEAR(meter::SamplePeak(sig), 0.5 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(meter::Db(meter::TruePeak(sig)), meter::Db(0.5), 0.2);
}

TEST(Meter, FullScaleSamplesAndTheirLongestRun) {
    std::vector<double> s(200, 0.1);
    // Indices count interleaved samples: 10 and 11 are both sides of frame 5, 13 is the right side
    // of frame 6, and 50 to 55 are frames 25 to 27. The run is counted in frames, so those six
    // samples make 3.
    for (std::size_t i : {10u, 11u, 13u, 50u, 51u, 52u, 53u, 54u, 55u}) s[i] = i % 2 ? -1.0 : 1.0;
    const meter::Clipping c = meter::FullScale(meter::Signal{s, 2, 44100}, 32767.0 / 32768.0);
    EXPECT_EQ(c.samples, 9u);
    EXPECT_EQ(c.longestRun, 3u) << "frames 25, 26 and 27";
    EXPECT_EQ(c.windows, 1u) << "100 frames: one (short) 10 ms window";
    EXPECT_EQ(c.windowsClipped, 1u);
    const std::vector<double> quiet(2 * 1000, 0.5);
    // 1000 frames split into 441, 441 and a short 118.
    EXPECT_EQ(meter::FullScale(meter::Signal{quiet, 2, 44100}, 32767.0 / 32768.0).windows, 3u) << "441 frames each";
}

TEST(Meter, CorrelationAndSpectrum) {
    const std::vector<double> same = Tone(44100, 1000.0, 0.5, 1.0);
    std::vector<double> opposite = same, apart;
    for (std::size_t i = 1; i < opposite.size(); i += 2) opposite[i] = -opposite[i];
    for (std::size_t i = 0; i < same.size(); i += 2)
        apart.insert(apart.end(), {same[i], std::cos(2.0 * kPi * 1000.0 * static_cast<double>(i / 2) / 44100.0)});
    EXPECT_NEAR(meter::Correlation(meter::Signal{same, 2, 44100}), 1.0, 1e-9);
    EXPECT_NEAR(meter::Correlation(meter::Signal{opposite, 2, 44100}), -1.0, 1e-9);
    EXPECT_NEAR(meter::Correlation(meter::Signal{apart, 2, 44100}), 0.0, 0.01) << "a quarter turn apart";

    const meter::Spectrum spectrum = meter::PowerSpectrum(meter::Signal{same, 2, 44100});
    EXPECT_GT(spectrum.Share(950.0, 1050.0), 0.99);
    // With nearly all the power in one tone, the frequency that halves the power is the tone's
    // own.
    EXPECT_NEAR(spectrum.Below(0.5), 1000.0, 5.0);
}

}  // namespace
