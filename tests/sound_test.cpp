// The music and effects: each WAV in the format the game loads it in, no
// clipped samples, no click at either end; the music loops are stereo
// 44.1 kHz, of a sensible length, and join without a jump.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "meter/audio_file.h"
#include "meter/meter.h"
#include "sound/levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::string AssetPath(const std::string& name) { return std::string(ZAVOK_SOURCE_DIR "/assets/") + name; }

std::vector<std::uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(AssetPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct Effect {
    const char* file;
    const char* source;  // its description in assets-src/sound, without ".sfx"
    int channels, rate, bits;
    double minSeconds, maxSeconds;
};

constexpr std::array<Effect, 8> kEffects{{
    {"bubles.wav", "bubbles", 1, 22050, 8, 0.6, 1.0},
    {"Fruit_snd3.wav", "fruit", 1, 44100, 16, 0.15, 0.4},
    {"warp01.wav", "warp", 2, 22050, 16, 0.5, 0.9},
    {"Dragon_fire3.wav", "fire", 2, 22050, 16, 0.05, 0.15},
    {"bosshit_snd.wav", "boss_hit", 2, 22050, 16, 0.2, 0.45},
    {"Dragon_hit.wav", "dragon_hit", 2, 22050, 16, 0.25, 0.5},
    {"Explo_Snd4.wav", "explosion", 2, 22050, 16, 0.4, 0.8},
    {"ItemSound.wav", "item", 2, 22050, 16, 0.4, 0.8},
}};

// A PCM WAV with the plain 44-byte header, its samples scaled to -1..1
// (all channels interleaved).
struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<double> samples;
    std::size_t Frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads the header by hand and fails the test on anything but PCM with a
// header that agrees with itself and with the file size.
Wav ReadWav(const std::string& name) {
    Wav w;
    const std::vector<std::uint8_t> b = ReadFile(name);
    EXPECT_GE(b.size(), 44u) << name;
    if (b.size() < 44) return w;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << name;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << name;
    EXPECT_EQ(Le32(b, 4), b.size() - 8) << name;
    EXPECT_EQ(Le32(b, 16), 16u) << name;
    EXPECT_EQ(Le16(b, 20), 1u) << name << " is not PCM";
    w.channels = Le16(b, 22);
    w.rate = static_cast<int>(Le32(b, 24));
    w.bits = Le16(b, 34);
    const int blockAlign = w.channels * w.bits / 8;
    EXPECT_EQ(Le16(b, 32), blockAlign) << name;
    EXPECT_EQ(Le32(b, 28), static_cast<std::uint32_t>(w.rate * blockAlign)) << name;
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << name;
    const std::uint32_t bytes = Le32(b, 40);
    EXPECT_EQ(bytes, b.size() - 44) << name;
    if (bytes != b.size() - 44 || blockAlign == 0 || bytes % static_cast<std::uint32_t>(blockAlign) != 0) return w;
    if (w.bits == 8) {
        for (std::size_t i = 44; i < b.size(); ++i) w.samples.push_back((b[i] - 128) / 128.0);
    } else if (w.bits == 16) {
        for (std::size_t i = 44; i + 1 < b.size(); i += 2)
            w.samples.push_back(static_cast<std::int16_t>(Le16(b, i)) / 32768.0);
    }
    return w;
}

double Peak(const std::vector<double>& s, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(SoundEffects, HeadersMatchTheFormatsTheGameLoads) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        const Wav w = ReadWav(e.file);
        EXPECT_EQ(w.channels, e.channels);
        EXPECT_EQ(w.rate, e.rate);
        EXPECT_EQ(w.bits, e.bits);
        const double seconds = w.rate ? static_cast<double>(w.Frames()) / w.rate : 0.0;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
    }
}

TEST(SoundEffects, AudibleWithoutClippingAndSilentAtBothEnds) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        const Wav w = ReadWav(e.file);
        ASSERT_FALSE(w.samples.empty());
        const double peak = Peak(w.samples, 0, w.samples.size());
        // How loud each is against the music is the levels table's (see the
        // Mix tests); this catches a file gone nearly silent.
        EXPECT_GT(peak, 0.1) << "too quiet to hear over the music";
        EXPECT_LT(peak, 0.97) << "touches full scale";
        // Each playback starts from silence and ends in it: the first and
        // last samples are near zero and the first and last half
        // millisecond stay well below the effect's peak (no click).
        const std::size_t ch = static_cast<std::size_t>(w.channels);
        const std::size_t edge = static_cast<std::size_t>(w.rate / 2000) * ch;
        EXPECT_LT(Peak(w.samples, 0, ch), 0.01);
        EXPECT_LT(Peak(w.samples, w.samples.size() - ch, w.samples.size()), 0.01);
        EXPECT_LT(Peak(w.samples, 0, edge), 0.3 * peak);
        EXPECT_LT(Peak(w.samples, w.samples.size() - edge, w.samples.size()), 0.3 * peak);
    }
}

// The whole of a music file, decoded.
struct Music {
    int channels = 0;
    long rate = 0;
    std::int64_t declaredFrames = 0;
    std::vector<float> left, right;
};

Music Decode(const std::string& name) {
    Music m;
    OggVorbis_File vf;
    if (ov_fopen(AssetPath(name).c_str(), &vf) != 0) {
        ADD_FAILURE() << name << " does not open as Ogg Vorbis";
        return m;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    m.channels = vi->channels;
    m.rate = vi->rate;
    m.declaredFrames = ov_pcm_total(&vf, -1);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i) {
            m.left.push_back(pcm[0][i]);
            m.right.push_back(pcm[m.channels > 1 ? 1 : 0][i]);
        }
    }
    ov_clear(&vf);
    return m;
}

TEST(Music, LoopsAreStereoAndOfALengthWorthLooping) {
    for (const char* name : {"inGame1.ogg", "intro.ogg"}) {
        SCOPED_TRACE(name);
        const Music m = Decode(name);
        EXPECT_EQ(m.channels, 2);
        EXPECT_EQ(m.rate, 44100);
        EXPECT_EQ(static_cast<std::int64_t>(m.left.size()), m.declaredFrames);
        const double seconds = static_cast<double>(m.left.size()) / 44100.0;
        EXPECT_GE(seconds, 40.0);
        EXPECT_LE(seconds, 60.0);
        // Built from whole bars: an exact number of sixteenths at one of
        // the tempos whose sixteenth is a whole number of samples.
        EXPECT_TRUE(m.left.size() % (16 * 4410) == 0 || m.left.size() % (16 * 6300) == 0);
    }
}

TEST(Music, NoClippingAndTheLoopJoinsWithoutAJump) {
    for (const char* name : {"inGame1.ogg", "intro.ogg"}) {
        SCOPED_TRACE(name);
        const Music m = Decode(name);
        ASSERT_GT(m.left.size(), 44100u);
        for (const std::vector<float>* ch : {&m.left, &m.right}) {
            const std::vector<float>& x = *ch;
            float peak = 0.0f, rms = 0.0f;
            std::vector<float> steps;
            steps.reserve(x.size());
            for (std::size_t i = 0; i < x.size(); ++i) {
                peak = std::max(peak, std::fabs(x[i]));
                rms += x[i] * x[i];
                if (i > 0) steps.push_back(std::fabs(x[i] - x[i - 1]));
            }
            rms = std::sqrt(rms / static_cast<float>(x.size()));
            EXPECT_LT(peak, 1.0f);
            EXPECT_GT(rms, 0.05f) << "nearly silent";
            // The step from the last sample back to the first is no bigger
            // than the ordinary steps inside the music.
            std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
            const float typical = steps[steps.size() * 99 / 100];
            EXPECT_LE(std::fabs(x.front() - x.back()), typical);
        }
    }
}

// ---- the mix ----------------------------------------------------------------

meter::Audio Heard(const std::string& name) {
    meter::Audio a;
    std::string error;
    const bool ok = name.ends_with(".ogg") ? meter::ReadOgg(AssetPath(name), a, error) : meter::ReadWav(AssetPath(name), a, error);
    EXPECT_TRUE(ok) << error;
    return meter::AsStereo(a);
}

sound::Levels TableOfLevels() {
    std::vector<std::string> names;
    for (const Effect& e : kEffects) names.push_back(e.source);
    return sound::ReadLevels(ZAVOK_SOURCE_DIR "/assets-src/sound/levels.txt", names);
}

TEST(Mix, TheMusicIsMasteredToTheTableWithRoomAtTheTop) {
    const sound::Levels levels = TableOfLevels();
    for (const char* name : {"inGame1.ogg", "intro.ogg"}) {
        SCOPED_TRACE(name);
        const meter::Audio a = Heard(name);
        EXPECT_NEAR(meter::Integrated(a.View()), levels.musicLufs, 0.5);
        EXPECT_LT(meter::Db(meter::TruePeak(a.View())), -1.0) << "decoded, between the samples too";
    }
}

TEST(Mix, EachEffectSitsAgainstTheMusicWhereTheTableSaysAndAKillIsLoudest) {
    const sound::Levels levels = TableOfLevels();
    double explosion = 0.0, loudestOther = -100.0;
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        const double level = meter::MaxMomentary(Heard(e.file).View()) - levels.musicLufs;
        EXPECT_NEAR(level, levels.effects.at(e.source), 0.3);
        if (std::string(e.source) == "explosion") explosion = level;
        else loudestOther = std::max(loudestOther, level);
    }
    EXPECT_GE(explosion, loudestOther + 1.0);
}

// The window's sound player keeps an effect from starting again sooner than
// its gap: the table's figure, or for "whole" the effect's own length (the
// dragon's hit, which the game starts every frame while the dragon falls).
TEST(Mix, TheGapsTheSoundPlayerReadsAreTheTables) {
    const sound::Levels levels = TableOfLevels();
    EXPECT_EQ(levels.gaps.at("dragon_hit"), sound::Levels::kWholeLength);
    std::ifstream in(AssetPath(sound::kGapsFile));
    ASSERT_TRUE(in) << "no " << sound::kGapsFile;
    std::map<std::string, long> gaps;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        gaps[line.substr(0, space)] = std::stol(line.substr(space + 1));
    }
    EXPECT_EQ(gaps.size(), levels.gaps.size());
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        const auto gap = levels.gaps.find(e.source);
        if (gap == levels.gaps.end()) {
            EXPECT_EQ(gaps.count(e.file), 0u);
            continue;
        }
        const Wav w = ReadWav(e.file);
        const double seconds = gap->second == sound::Levels::kWholeLength ? static_cast<double>(w.Frames()) / w.rate : gap->second;
        EXPECT_EQ(gaps[e.file], std::lround(seconds * 1000.0));
    }
    EXPECT_EQ(gaps["Dragon_hit.wav"], 360);
}

TEST(Mix, TheExplosionCracklesAndRingsOut) {
    const meter::Audio a = Heard("Explo_Snd4.wav");
    const meter::Spectrum spectrum = meter::PowerSpectrum(a.View());
    EXPECT_GE(spectrum.Share(1000.0, 5000.0), 0.35) << "the crackle, above the bass and the kick";
    EXPECT_GT(spectrum.Below(0.95), 2000.0);
    // How long it sounds: from the first to the last 10 ms within 30 dB of
    // the loudest 10 ms.
    const std::size_t window = static_cast<std::size_t>(a.rate / 100) * 2;
    std::vector<double> power;
    for (std::size_t at = 0; at + window <= a.samples.size(); at += window) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + window; ++i) sum += a.samples[i] * a.samples[i];
        power.push_back(sum);
    }
    const double top = *std::max_element(power.begin(), power.end());
    std::size_t first = power.size(), last = 0;
    for (std::size_t i = 0; i < power.size(); ++i)
        if (power[i] >= top * 1e-3) first = std::min(first, i), last = i;
    const double seconds = static_cast<double>(last - first + 1) / 100.0;
    EXPECT_GE(seconds, 0.4);
    EXPECT_LE(seconds, 0.7);
}

TEST(Music, EachInstrumentHasItsPlaceAcrossTheStereoField) {
    for (const char* name : {"inGame1.ogg", "intro.ogg"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(meter::Correlation(Heard(name).View()), 0.9);
    }
}

TEST(Music, TheCymbalsKeepTheirTopWithinTheSizeOfATrack) {
    for (const char* name : {"inGame1.ogg", "intro.ogg"}) {
        SCOPED_TRACE(name);
        const meter::Spectrum spectrum = meter::PowerSpectrum(Heard(name).View());
        EXPECT_GT(spectrum.Share(15000.0, 20000.0), 1e-4) << "not cut off by the encoding";
        EXPECT_LE(ReadFile(name).size(), 410u * 1024u);
    }
}

}  // namespace
