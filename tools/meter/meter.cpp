/*
 * Turns interleaved samples into loudness, peak, clipping, stereo and spectrum figures. Loudness
 * takes one path: K-weighting filters each channel, the squares are summed into one power value
 * per frame, and prefix sums make the energy of a window a single subtraction. Peaks, clipping and
 * correlation read the unfiltered samples, and the spectrum comes from a transform kept private
 * here. Nothing is remembered between calls, so they can come in whatever order. A signal needs a
 * channel count above zero, because counting frames divides by it.
 */
#include "meter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace meter {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOffset = -0.691;  // puts a 1 kHz tone's loudness at its level

// Runs one biquad over one channel, in place.
void Filter(const Biquad& f, std::vector<double>& x) {
    // The history starts at zero, as if silence came before the first sample. It is local, so no
    // channel or stage inherits the tail of another.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : x) {
        const double y = f.b0 * v + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        // The input has to be saved before v is overwritten with the output below.
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

// K-weighted power of each frame, summed over the channels (all weighted 1).
std::vector<double> WeightedPower(const Signal& s) {
    Biquad shelf{}, highPass{};
    KWeighting(s.rate, shelf, highPass);
    const std::size_t frames = s.Frames(), ch = static_cast<std::size_t>(s.channels);
    std::vector<double> power(frames, 0.0), x(frames);
    for (std::size_t c = 0; c < ch; ++c) {
        // Filtering works in place on one channel, so each is copied out of the interleaved data
        // first. Samples left over after the last whole frame are not read.
        for (std::size_t i = 0; i < frames; ++i) x[i] = s.samples[i * ch + c];
        Filter(shelf, x);
        Filter(highPass, x);
        for (std::size_t i = 0; i < frames; ++i) power[i] += x[i] * x[i];
    }
    return power;
}

// prefix[i] = sum of power[0 .. i-1].
std::vector<double> Prefix(const std::vector<double>& power) {
    // One entry longer than power, so p[b] - p[a] is the sum over frames a to b - 1. Powers 1, 2,
    // 3 give 0, 1, 3, 6, and the last two frames are 6 - 1 = 5.
    std::vector<double> p(power.size() + 1, 0.0);
    for (std::size_t i = 0; i < power.size(); ++i) p[i + 1] = p[i] + power[i];
    return p;
}

// Zero power has no logarithm; kSilent lies below the -70 gate, so silent blocks drop out in
// Integrated.
double Lufs(double meanPower) { return meanPower > 0.0 ? kOffset + 10.0 * std::log10(meanPower) : kSilent; }

// The windowed-sinc interpolation kernel: 8 samples either side.
constexpr int kHalfTaps = 8;
double Kernel(double u) {
    // The quotient below would be 0/0 here; its limit is 1. The raised cosine brings the kernel
    // smoothly to zero at 8 samples, so cutting it off there leaves no step.
    if (u == 0.0) return 1.0;
    if (std::fabs(u) >= kHalfTaps) return 0.0;
    const double window = 0.5 + 0.5 * std::cos(kPi * u / kHalfTaps);
    return std::sin(kPi * u) / (kPi * u) * window;
}

// In-place radix-2 transform of re + i im (size a power of two).
void Fft(std::vector<double>& re, std::vector<double>& im) {
    const std::size_t n = re.size();
    // Puts the input in bit-reversed order, which the in-place passes below need. j counts with
    // its carry running from the top bit down: for n = 8 it goes 4, 2, 6, 1, 5, 3, 7. Testing i <
    // j swaps a pair once instead of swapping it back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
    }
    // One table serves all passes: a pass of length len takes every n/len-th entry. Computing the
    // entries directly avoids the rounding error that repeated multiplication builds up.
    std::vector<double> cosT(n / 2), sinT(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        cosT[k] = std::cos(-2.0 * kPi * static_cast<double>(k) / static_cast<double>(n));
        sinT[k] = std::sin(-2.0 * kPi * static_cast<double>(k) / static_cast<double>(n));
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const double wr = cosT[k * stride], wi = sinT[k * stride];
                const std::size_t a = start + k, b = a + len / 2;
                const double tr = re[b] * wr - im[b] * wi, ti = re[b] * wi + im[b] * wr;
                // The b half is written first because it needs the old value of a.
                re[b] = re[a] - tr, im[b] = im[a] - ti;
                re[a] += tr, im[a] += ti;
            }
        }
    }
}

}  // namespace

void KWeighting(int rate, Biquad& shelf, Biquad& highPass) {
    // The analogue prototypes of the two stages, brought to this rate by the
    // bilinear transform.
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        // The tangent makes up for the frequency warping of the bilinear transform, so the corner
        // stays at f0 whatever the rate, as long as f0 is below half of it.
        const double k = std::tan(kPi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        // The numerator sums to zero, so a constant offset in the sound adds no lasting power.
        highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
}

double Integrated(const Signal& s) {
    const std::vector<double> p = Prefix(WeightedPower(s));
    const std::size_t frames = s.Frames();
    const std::size_t block = static_cast<std::size_t>(std::lround(0.4 * s.rate));
    const std::size_t step = static_cast<std::size_t>(std::lround(0.1 * s.rate));
    std::vector<double> blocks;
    // At 44100 Hz a block is 17640 frames and a step 4410. A tail too short for a block is left
    // out, and a sound under 400 ms has no blocks and reads as kSilent.
    for (std::size_t at = 0; at + block <= frames; at += step) blocks.push_back((p[at + block] - p[at]) / block);
    // Averages power, not decibels, over the blocks louder than the gate; 0 means that none
    // passed.
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        std::size_t n = 0;
        for (double z : blocks)
            if (Lufs(z) > gate) sum += z, ++n;
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return kSilent;
    // If the first gate leaves a mean of -20 LUFS, this one keeps the blocks above -30.
    return Lufs(gatedMean(Lufs(absolute) - 10.0));
}

double MaxMomentary(const Signal& s) {
    const std::vector<double> p = Prefix(WeightedPower(s));
    const std::size_t frames = s.Frames();
    const std::size_t window = static_cast<std::size_t>(std::lround(0.4 * s.rate));
    double best = 0.0;
    for (std::size_t end = 1; end < frames + window; ++end) {
        // The window slides in from before the start and out past the end, clamped to real frames.
        // With 2 frames and a window of 4, end runs from 1 to 5 and the whole sound is inside at
        // 2, 3 and 4.
        const std::size_t hi = std::min(end, frames), lo = end > window ? end - window : 0;
        if (lo < hi) best = std::max(best, p[hi] - p[lo]);
    }
    // Dividing by the full window counts the silence around a short sound: 100 ms of steady power
    // reads about 6 dB lower than 400 ms of it.
    return Lufs(best / static_cast<double>(window));
}

double TruePeak(const Signal& s) {
    // Phase 0 falls on the samples themselves, which SamplePeak covers, so three phases are
    // enough. An entry is the kernel at the distance from the point to a sample: for phase 2, m =
    // 7 and m = 8 give 0.5 and -0.5.
    double kernel[3][2 * kHalfTaps];
    for (int phase = 1; phase <= 3; ++phase)
        for (int m = 0; m < 2 * kHalfTaps; ++m)
            kernel[phase - 1][m] = Kernel(phase / 4.0 + (kHalfTaps - 1 - m));
    const long frames = static_cast<long>(s.Frames());
    const long ch = s.channels;
    double peak = SamplePeak(s);
    for (long c = 0; c < ch; ++c) {
        // Signed indices let the window hang over both ends, where it reads zeros.
        auto at = [&](long i) { return i < 0 || i >= frames ? 0.0 : s.samples[static_cast<std::size_t>(i * ch + c)]; };
        // Between sample i and i + 1: the samples from i - 7 to i + 8.
        for (long i = -1; i < frames; ++i) {
            double window[2 * kHalfTaps];
            for (int m = 0; m < 2 * kHalfTaps; ++m) window[m] = at(i - (kHalfTaps - 1) + m);
            for (const auto& k : kernel) {
                double y = 0.0;
                for (int m = 0; m < 2 * kHalfTaps; ++m) y += k[m] * window[m];
                peak = std::max(peak, std::fabs(y));
            }
        }
    }
    return peak;
}

double SamplePeak(const Signal& s) {
    double peak = 0.0;
    for (double x : s.samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Expects an amplitude; a ratio of powers needs its square root taken first.
double Db(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : kSilent; }

Clipping FullScale(const Signal& s, double fullScale) {
    Clipping c;
    const std::size_t ch = static_cast<std::size_t>(s.channels);
    // 441 frames at 44100 Hz. The minimum of 1 keeps the remainder below from dividing by zero at
    // rates under 100.
    const std::size_t window = static_cast<std::size_t>(std::max(1, s.rate / 100));
    std::size_t run = 0;
    bool windowClipped = false;
    for (std::size_t i = 0; i < s.Frames(); ++i) {
        bool any = false;
        for (std::size_t k = 0; k < ch; ++k) {
            const bool full = std::fabs(s.samples[i * ch + k]) >= fullScale;
            c.samples += full;
            any = any || full;
        }
        // A run counts frames and may pass from one channel to another, while c.samples counts
        // channels separately: a stereo frame full on both sides adds 2 there and 1 here.
        run = any ? run + 1 : 0;
        c.longestRun = std::max(c.longestRun, run);
        windowClipped = windowClipped || any;
        // A short last window counts as one: 1000 frames in windows of 441 make 3.
        if ((i + 1) % window == 0 || i + 1 == s.Frames()) {
            ++c.windows;
            c.windowsClipped += windowClipped;
            windowClipped = false;
        }
    }
    return c;
}

double Correlation(const Signal& s) {
    if (s.channels < 2) return 1.0;
    const std::size_t n = s.Frames(), ch = static_cast<std::size_t>(s.channels);
    if (n == 0) return 1.0;
    // The means are taken out first, so an offset shared by both sides does not pass for
    // correlation. Channels after the second are ignored.
    double ml = 0.0, mr = 0.0;
    for (std::size_t i = 0; i < n; ++i) ml += s.samples[i * ch], mr += s.samples[i * ch + 1];
    ml /= static_cast<double>(n);
    mr /= static_cast<double>(n);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double l = s.samples[i * ch] - ml, r = s.samples[i * ch + 1] - mr;
        lr += l * r, ll += l * l, rr += r * r;
    }
    // A side that does not vary would make this 0/0, so it gives 1, as mono does.
    return ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 1.0;
}

Spectrum PowerSpectrum(const Signal& s) {
    const std::size_t frames = s.Frames(), ch = static_cast<std::size_t>(s.channels);
    // Three seconds at 44100 Hz are 132300 frames, padded to 262144, with bins about 0.17 Hz
    // apart.
    std::size_t n = 1;
    while (n < frames) n <<= 1;
    Spectrum out;
    out.power.assign(n / 2 + 1, 0.0);
    out.binHz = static_cast<double>(s.rate) / static_cast<double>(n);
    std::vector<double> re(n), im(n);
    for (std::size_t c = 0; c < ch; ++c) {
        // Fft leaves its result in these buffers, so they are cleared for the next channel and its
        // padding.
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        for (std::size_t i = 0; i < frames; ++i) re[i] = s.samples[i * ch + c];
        Fft(re, im);
        // For real input the upper half mirrors the lower and is skipped. Adding powers instead of
        // samples keeps opposite sides from cancelling.
        for (std::size_t k = 0; k <= n / 2; ++k) out.power[k] += re[k] * re[k] + im[k] * im[k];
    }
    return out;
}

double Spectrum::Share(double lo, double hi) const {
    double all = 0.0, band = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double f = static_cast<double>(k) * binHz;
        all += power[k];
        // The upper edge is left out, so bands that meet share no bin.
        if (f >= lo && f < hi) band += power[k];
    }
    return all > 0.0 ? band / all : 0.0;
}

double Spectrum::Below(double share) const {
    double all = 0.0;
    for (double p : power) all += p;
    double sum = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        sum += power[k];
        // Silence satisfies this at bin 0 and gives 0 Hz. The return after the loop covers a share
        // that the running sum does not reach.
        if (sum >= share * all) return static_cast<double>(k) * binHz;
    }
    return static_cast<double>(power.size() - 1) * binHz;
}

}  // namespace meter
