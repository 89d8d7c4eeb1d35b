// A small sfxr-style synthesiser. An effect file has a header (output file,
// rate, channels, bits, length, fades, drive) followed by one or more voices,
// each opened by the word "voice" and described by sfxr-like parameters:
// wave, frequency and slide, duty and sweep, vibrato, attack / sustain /
// punch / decay, low-pass with sweep, high-pass, volume, pan and a seed.
// A voice may repeat itself with seeded random spacing and pitch, which is
// how the bubbling is built from many small bloops (and the crackle of the
// explosion from many small bursts, fading over the run). The effect's level
// is not its own: the levels table sets its loudness against the music.
#include "sfx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/gen.h"
#include "levels.h"
#include "meter/meter.h"
#include "osc.h"
#include "text.h"

namespace sound {

namespace {

enum class Wave { Square, Saw, Sine, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Square;
    double start = 0.0;          // seconds from the beginning of the file
    double freq = 440.0;         // Hz (for noise: how often the held value changes)
    double slide = 0.0;          // octaves per second
    double slideAccel = 0.0;     // octaves per second, per second
    double stepTime = 0.0;       // arpeggio: seconds per step (0 = none)
    std::vector<double> steps;   // arpeggio: semitone offsets, the last one is held
    double duty = 0.5;
    double dutySweep = 0.0;      // duty change per second
    double vibDepth = 0.0;       // semitones
    double vibRate = 0.0;        // Hz
    double vibDelay = 0.0;       // seconds before the vibrato sets in
    double attack = 0.002;
    double sustain = 0.0;
    double punch = 0.0;          // extra loudness at the start of the sustain
    double decay = 0.1;
    double decayCurve = 1.0;     // 1 = linear fall, 2+ = faster at first
    double lowpass = 0.0;        // Hz, 0 = off
    double lowpassSweep = 0.0;   // octaves per second
    double highpass = 0.0;       // Hz, 0 = off
    double volume = 0.5;
    double pan = 0.0;            // -1 left .. +1 right
    double detuneRight = 0.0;    // right channel frequency factor - 1
    bool wide = false;           // noise: a different random stream on the right
    std::uint64_t seed = 1;
    // Repeats: count, spacing range, pitch range (low to high over the run,
    // with a random spread) and a decay range.
    int repeat = 1;
    double gapMin = 0.0, gapMax = 0.0;
    double repFreqLo = 0.0, repFreqHi = 0.0, repSpread = 0.0;
    double repDecayMin = 0.0, repDecayMax = 0.0;
    double repFadeDb = 0.0;  // how much quieter the last repeat is than the first
};

struct Effect {
    std::string file;
    int rate = 22050;
    int channels = 2;
    int bits = 16;
    double length = 0.5;
    double fadeIn = 0.002;
    double fadeOut = 0.01;
    double drive = 0.0;  // soft saturation of the whole effect (0 = none)
    std::vector<Voice> voices;
};

Wave ParseWave(const std::string& path, const Line& l, const std::string& w) {
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "sine") return Wave::Sine;
    if (w == "triangle") return Wave::Triangle;
    if (w == "noise") return Wave::Noise;
    Fail(path, l.number, "unknown wave " + w);
}

Effect Parse(const std::string& path, const std::vector<Line>& lines) {
    Effect e;
    Voice* v = nullptr;
    for (const Line& l : lines) {
        const std::string& key = l.words[0];
        auto num = [&](std::size_t i) {
            if (i >= l.words.size()) Fail(path, l.number, "missing value for " + key);
            return ToNumber(path, l, l.words[i]);
        };
        if (key == "voice") {
            e.voices.emplace_back();
            v = &e.voices.back();
            continue;
        }
        if (!v) {
            if (key == "file") e.file = l.words.at(1);
            else if (key == "rate") e.rate = static_cast<int>(num(1));
            else if (key == "channels") e.channels = static_cast<int>(num(1));
            else if (key == "bits") e.bits = static_cast<int>(num(1));
            else if (key == "length") e.length = num(1);
            else if (key == "fade_in") e.fadeIn = num(1);
            else if (key == "fade_out") e.fadeOut = num(1);
            else if (key == "drive") e.drive = num(1);
            else Fail(path, l.number, "unknown header word " + key);
            continue;
        }
        if (key == "wave") v->wave = ParseWave(path, l, l.words.at(1));
        else if (key == "start") v->start = num(1);
        else if (key == "freq") v->freq = num(1);
        else if (key == "slide") v->slide = num(1);
        else if (key == "slide_accel") v->slideAccel = num(1);
        else if (key == "steps") {
            v->stepTime = num(1);
            v->steps.clear();
            for (std::size_t i = 2; i < l.words.size(); ++i) v->steps.push_back(num(i));
        } else if (key == "duty") v->duty = num(1);
        else if (key == "duty_sweep") v->dutySweep = num(1);
        else if (key == "vibrato") {
            v->vibDepth = num(1);
            v->vibRate = num(2);
            v->vibDelay = l.words.size() > 3 ? num(3) : 0.0;
        } else if (key == "attack") v->attack = num(1);
        else if (key == "sustain") v->sustain = num(1);
        else if (key == "punch") v->punch = num(1);
        else if (key == "decay") v->decay = num(1);
        else if (key == "decay_curve") v->decayCurve = num(1);
        else if (key == "lowpass") {
            v->lowpass = num(1);
            v->lowpassSweep = l.words.size() > 2 ? num(2) : 0.0;
        } else if (key == "highpass") v->highpass = num(1);
        else if (key == "volume") v->volume = num(1);
        else if (key == "pan") v->pan = num(1);
        else if (key == "detune_right") v->detuneRight = num(1);
        else if (key == "wide") v->wide = num(1) != 0.0;
        else if (key == "seed") v->seed = static_cast<std::uint64_t>(num(1));
        else if (key == "repeat") {
            v->repeat = static_cast<int>(num(1));
            v->gapMin = num(2);
            v->gapMax = num(3);
        } else if (key == "repeat_freq") {
            v->repFreqLo = num(1);
            v->repFreqHi = num(2);
            v->repSpread = l.words.size() > 3 ? num(3) : 0.0;
        } else if (key == "repeat_decay") {
            v->repDecayMin = num(1);
            v->repDecayMax = num(2);
        } else if (key == "repeat_fade") v->repFadeDb = num(1);
        else Fail(path, l.number, "unknown voice word " + key);
    }
    if (e.file.empty()) Fail(path, 1, "no output file named");
    if (e.voices.empty()) Fail(path, 1, "no voice");
    if (e.channels < 1 || e.channels > 2 || (e.bits != 8 && e.bits != 16) || e.rate < 8000)
        Fail(path, 1, "unsupported format");
    return e;
}

// Envelope level at time t (seconds since the note began); 0 once it is over.
double Envelope(const Voice& v, double decay, double t) {
    const double attack = std::max(v.attack, 0.001);  // never start on a step
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < v.sustain) return 1.0 + v.punch * (1.0 - t / v.sustain);
    t -= v.sustain;
    if (t < decay) return std::pow(1.0 - t / decay, v.decayCurve);
    return 0.0;
}

// Adds one sounding of the voice to one channel of the buffer.
void RenderNote(const Voice& v, const Effect& e, int channel, double start, double freq, double decay, double level,
                std::vector<double>& buf) {
    const double rate = e.rate;
    const double attack = std::max(v.attack, 0.001);
    const double dur = attack + v.sustain + decay;
    const std::size_t frames = buf.size() / static_cast<std::size_t>(e.channels);
    const long first = std::lround(start * rate);
    const long count = static_cast<long>(std::ceil(dur * rate)) + 1;

    double gain = v.volume * level;
    if (e.channels == 2) gain *= channel == 0 ? std::min(1.0, 1.0 - v.pan) : std::min(1.0, 1.0 + v.pan);
    const double tune = channel == 1 ? 1.0 + v.detuneRight : 1.0;
    gen::Rng noise(v.seed * 1000003ull + (v.wide ? static_cast<std::uint64_t>(channel) : 0ull) +
                   static_cast<std::uint64_t>(first));
    double held = noise.Range(-1.0, 1.0);

    double phase = 0.0, lp = 0.0, hpLow = 0.0;
    for (long n = 0; n < count; ++n) {
        const long index = first + n;
        if (index < 0) continue;
        if (static_cast<std::size_t>(index) >= frames) break;
        const double t = n / rate;
        double octaves = v.slide * t + 0.5 * v.slideAccel * t * t;
        double semis = 0.0;
        if (v.stepTime > 0.0 && !v.steps.empty()) {
            const std::size_t s = std::min(v.steps.size() - 1, static_cast<std::size_t>(t / v.stepTime));
            semis += v.steps[s];
        }
        if (v.vibDepth > 0.0 && t > v.vibDelay)
            semis += v.vibDepth * std::sin(2.0 * kPi * v.vibRate * (t - v.vibDelay));
        const double f = std::clamp(freq * tune * std::pow(2.0, octaves + semis / 12.0), 10.0, rate * 0.45);
        const double dt = f / rate;
        const double duty = std::clamp(v.duty + v.dutySweep * t, 0.05, 0.95);

        double x = 0.0;
        switch (v.wave) {
            case Wave::Square: x = Pulse(phase, dt, duty); break;
            case Wave::Saw: x = Saw(phase, dt); break;
            case Wave::Sine: x = Sine(phase); break;
            case Wave::Triangle: x = Triangle(phase); break;
            case Wave::Noise: x = held; break;
        }
        phase += dt;
        if (phase >= 1.0) {
            phase -= 1.0;
            held = noise.Range(-1.0, 1.0);
        }
        if (v.lowpass > 0.0) {
            const double fc = std::min(v.lowpass * std::pow(2.0, v.lowpassSweep * t), rate * 0.45);
            lp += (1.0 - std::exp(-2.0 * kPi * fc / rate)) * (x - lp);
            x = lp;
        }
        if (v.highpass > 0.0) {
            hpLow += (1.0 - std::exp(-2.0 * kPi * v.highpass / rate)) * (x - hpLow);
            x -= hpLow;
        }
        buf[static_cast<std::size_t>(index) * static_cast<std::size_t>(e.channels) + static_cast<std::size_t>(channel)] +=
            gain * Envelope(v, decay, t) * x;
    }
}

void RenderVoice(const Voice& v, const Effect& e, std::vector<double>& buf) {
    gen::Rng rng(v.seed);
    double at = v.start;
    for (int r = 0; r < v.repeat; ++r) {
        double freq = v.freq, decay = v.decay, level = 1.0;
        if (v.repeat > 1) {
            level = FromDb(-v.repFadeDb * r / (v.repeat - 1));
            if (v.repFreqLo > 0.0) {
                const double k = static_cast<double>(r) / (v.repeat - 1);
                freq = v.repFreqLo * std::pow(v.repFreqHi / v.repFreqLo, k);
                freq *= std::pow(2.0, rng.Range(-v.repSpread, v.repSpread));
            }
            if (v.repDecayMax > 0.0) decay = rng.Range(v.repDecayMin, v.repDecayMax);
        }
        for (int c = 0; c < e.channels; ++c) RenderNote(v, e, c, at, freq, decay, level, buf);
        if (v.repeat > 1) at += rng.Range(v.gapMin, v.gapMax);
    }
}

// The highest peak an effect's file may have: a little room below full scale.
constexpr double kMaxPeak = 0.95;

}  // namespace

bool MakeEffect(const std::string& sfxPath, const std::string& outDir, double lufs, MadeEffect& made) {
    std::vector<Line> lines;
    if (!ReadLines(sfxPath, lines)) {
        std::fprintf(stderr, "cannot read %s\n", sfxPath.c_str());
        return false;
    }
    const Effect e = Parse(sfxPath, lines);
    const std::size_t frames = static_cast<std::size_t>(std::lround(e.length * e.rate));
    made = MadeEffect{e.file, static_cast<double>(frames) / e.rate};
    std::vector<double> buf(frames * static_cast<std::size_t>(e.channels), 0.0);
    for (const Voice& v : e.voices) RenderVoice(v, e, buf);

    // Short raised-cosine fades at both ends so the effect never clicks.
    const double fadeIn = std::max(1.0, e.fadeIn * e.rate), fadeOut = std::max(1.0, e.fadeOut * e.rate);
    for (std::size_t i = 0; i < frames; ++i) {
        double g = 1.0;
        if (i < fadeIn) g *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeIn);
        const double fromEnd = static_cast<double>(frames - 1 - i);
        if (fromEnd < fadeOut) g *= 0.5 - 0.5 * std::cos(kPi * fromEnd / fadeOut);
        for (int c = 0; c < e.channels; ++c) buf[i * static_cast<std::size_t>(e.channels) + static_cast<std::size_t>(c)] *= g;
    }

    // Saturation rounds the peaks off and thickens what is under them.
    double top = 0.0;
    for (double x : buf) top = std::max(top, std::fabs(x));
    if (e.drive > 0.0 && top > 0.0)
        for (double& x : buf) x = top * std::tanh(e.drive * x / top) / std::tanh(e.drive);

    // The level: the loudest moment of the effect as it is heard (a mono
    // one on both sides) brought to the loudness the table gives it.
    std::vector<double> heard;
    for (std::size_t i = 0; i < buf.size(); ++i) heard.insert(heard.end(), e.channels == 1 ? 2 : 1, buf[i]);
    const double loudest = meter::MaxMomentary(meter::Signal{heard, 2, e.rate});
    if (loudest <= meter::kSilent) Fail(sfxPath, 0, "the effect is silent");
    const double scale = FromDb(lufs - loudest);
    top = 0.0;
    for (double x : buf) top = std::max(top, std::fabs(x));
    if (top * scale > kMaxPeak) Fail(sfxPath, 0, "too loud for its file at this level: its peak would be " +
                                                     std::to_string(top * scale));
    const std::string out = outDir + "/" + e.file;
    bool ok;
    if (e.bits == 16) {
        std::vector<std::int16_t> pcm(buf.size());
        for (std::size_t i = 0; i < buf.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::clamp(std::lround(buf[i] * scale * 32767.0), -32767L, 32767L));
        ok = gen::WriteWav16(out, e.channels, e.rate, pcm);
    } else {
        std::vector<std::uint8_t> pcm(buf.size());
        for (std::size_t i = 0; i < buf.size(); ++i)
            pcm[i] = static_cast<std::uint8_t>(128 + std::clamp(std::lround(buf[i] * scale * 127.0), -127L, 127L));
        ok = gen::WriteWav8(out, e.channels, e.rate, pcm);
    }
    if (!ok) std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return ok;
}

}  // namespace sound
