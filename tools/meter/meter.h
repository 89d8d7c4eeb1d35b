// Loudness and peak measurement for the music, the effects and what the game
// plays: K-weighted loudness in LUFS (integrated with the usual two gates,
// and the loudest 400 ms moment), true peak by four-times oversampling, and
// full-scale counts. Samples are interleaved, full scale is 1.0.
#pragma once
#include <cstddef>
#include <vector>

namespace meter {

// Silence, or too little signal to have a loudness.
constexpr double kSilent = -200.0;

struct Signal {
    const std::vector<double>& samples;  // interleaved
    int channels;
    int rate;
    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// One biquad section (a0 = 1).
struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The two stages of the K-weighting at a sample rate: the high shelf, then
// the high-pass.
void KWeighting(int rate, Biquad& shelf, Biquad& highPass);

// Integrated loudness (LUFS): 400 ms blocks every 100 ms, gated at -70 LUFS
// and then 10 LU below the loudness of the blocks that passed.
double Integrated(const Signal& s);

// The loudest 400 ms window (LUFS), sliding a sample at a time; the signal is
// taken to be silent before and after, so a short sound has a loudness too.
double MaxMomentary(const Signal& s);

// The highest peak between samples as well as on them, from four-times
// oversampling (linear, 1.0 = full scale).
double TruePeak(const Signal& s);

double SamplePeak(const Signal& s);

// Linear level to decibels; 0 gives kSilent.
double Db(double linear);

// Samples whose magnitude reaches `fullScale`, and the longest run of frames
// in which some channel stays there.
struct Clipping {
    std::size_t samples = 0;
    std::size_t longestRun = 0;  // frames
    // 10 ms windows, and those with a sample at full scale.
    std::size_t windows = 0, windowsClipped = 0;
};
Clipping FullScale(const Signal& s, double fullScale);

// Pearson correlation of the left and right channels (1 for mono).
double Correlation(const Signal& s);

// The power spectrum of the whole signal (channels summed), from one
// transform of it padded to a power of two: bin k is k * rate / size Hz.
struct Spectrum {
    std::vector<double> power;
    double binHz = 0.0;
    // The share of the energy from `lo` up to `hi` Hz.
    double Share(double lo, double hi) const;
    // The frequency below which this share of the energy lies.
    double Below(double share) const;
};
Spectrum PowerSpectrum(const Signal& s);

}  // namespace meter
