// Sound through SDL's disk audio driver: the mixed output lands in a file
// (32-bit float stereo, 44 100 Hz: the mixer's own format) where the test can
// look for it.
//
// The driver writes as fast as it can, a second of sound in a few
// milliseconds, while this thread may be held up for longer than that (the
// sanitizer build, other tests beside it). So a place in the output is read
// after the call that it marks the start of, and before the call that it
// marks the end of: never the other way round, where the file could run a
// second or more past it before the call takes effect.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/embedded.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl/disk_audio.h"

namespace zavok {
namespace {

constexpr long kBytesPerSecond = 44100 * 8;
// What may still reach the file after a call to the mixer has returned: the
// buffer being mixed meanwhile, the file's own buffer and the limiter's
// look-ahead, with room to spare.
constexpr long kInFlight = 8 * 8192;

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_FALSE(file.Path().empty());
        path = file.Path();
        pf = std::make_unique<SdlPlatform>();
        ASSERT_TRUE(pf->Init()) << pf->Error();
        ASSERT_TRUE(pf->AudioOpen()) << "the disk audio driver did not open";
        for (const char* n : {"Fruit_snd3.wav", "intro.ogg", "inGame1.ogg"}) pf->RegisterEmbedded(n, FindBlob(n));
    }
    void TearDown() override { pf.reset(); }

    long Written() const {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    }
    // Waits until the mixer has written `bytes` bytes (it runs much faster
    // than real time here).
    void WaitForOutput(long bytes) const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Written() < bytes && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_GE(Written(), bytes);
    }
    // Waits until the mixer has taken the last of every effect playing, and
    // then for the few buffers still on their way into the file.
    void WaitUntilEffectsEnd() const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Mix_Playing(-1) > 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(Mix_Playing(-1), 0);
        WaitForOutput(Written() + kInFlight);
    }
    // Closes the sound device and reads what it wrote.
    std::vector<float> Finish() {
        pf.reset();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }
    static bool Silent(const std::vector<float>& s, long fromByte, long toByte) {
        for (long i = fromByte / 4; i < toByte / 4 && i < static_cast<long>(s.size()); ++i)
            if (s[static_cast<std::size_t>(i)] != 0.0f) return false;
        return true;
    }

    // A tone (mono, 44 100 Hz) that repeats exactly every 64 frames and
    // starts at its peak: copies started at the mixer's buffer boundaries
    // (1024 frames apart) are in step and add up, so the output's level
    // counts the copies sounding.
    SoundId LoadTone(bool looping) {
        const int frames = 64 * 16 * 20;
        tone.assign(44, 0);
        auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) tone[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        std::memcpy(tone.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
        put(4, 36 + 2 * frames, 4);
        put(16, 16, 4);
        put(20, 1, 2);
        put(22, 1, 2);
        put(24, 44100, 4);
        put(28, 44100 * 2, 4);
        put(32, 2, 2);
        put(34, 16, 2);
        std::memcpy(tone.data() + 36, "data", 4);
        put(40, 2 * frames, 4);
        for (int i = 0; i < frames; ++i) {
            const auto v = static_cast<std::int16_t>(std::lround(kToneLevel * 32768.0 * std::cos(2.0 * M_PI * i / 64.0)));
            tone.push_back(static_cast<std::uint8_t>(v & 0xFF));
            tone.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
        pf->RegisterEmbedded("tone.wav", tone);
        return pf->LoadSound("tone.wav", looping);
    }
    // The highest level of the left channel over frames [from, to) of the output.
    static float Peak(const std::vector<float>& out, std::size_t from, std::size_t to) {
        float p = 0.0f;
        for (std::size_t i = from; i < to && 2 * i < out.size(); ++i) p = std::max(p, std::fabs(out[2 * i]));
        return p;
    }
    static std::size_t FirstSounding(const std::vector<float>& out) {
        std::size_t i = 0;
        while (2 * i < out.size() && out[2 * i] == 0.0f) ++i;
        return i;
    }

    static constexpr float kToneLevel = 0.1f;
    testing::DiskAudioFile file{"/tmp/zavok-sound-XXXXXX"};
    std::string path;
    std::unique_ptr<SdlPlatform> pf;
    std::vector<std::uint8_t> tone;
};

TEST_F(SdlSoundTest, AnEffectIsMixedSampleForSample) {
    // The source: 16-bit mono at 44 100 Hz, so it reaches the output as it is.
    const auto blob = FindBlob("Fruit_snd3.wav");
    SDL_AudioSpec wavFormat;
    Uint8* wav = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(blob.data(), static_cast<int>(blob.size())), 1, &wavFormat, &wav, &len),
              nullptr);
    ASSERT_EQ(std::make_tuple(wavFormat.freq, wavFormat.channels, wavFormat.format), std::make_tuple(44100, Uint8{1}, Uint16{AUDIO_S16LSB}));
    std::vector<std::int16_t> source(len / 2);
    std::memcpy(source.data(), wav, source.size() * 2);
    SDL_FreeWAV(wav);
    std::size_t first = 0, last = source.size();
    while (first < source.size() && source[first] == 0) ++first;
    while (last > first && source[last - 1] == 0) --last;
    ASSERT_GT(last - first, 4410u) << "a tenth of a second at least";

    const SoundId id = pf->LoadSound("Fruit_snd3.wav", false);
    EXPECT_NE(pf->PlaySound(id), 0);
    WaitUntilEffectsEnd();
    const auto out = Finish();

    std::size_t start = 0;
    while (start < out.size() && out[start] == 0.0f) ++start;
    ASSERT_LT(start, out.size()) << "the effect was never heard";
    ASSERT_EQ(start % 2, 0u) << "left channel first";
    std::size_t end = out.size();
    while (end > start && out[end - 1] == 0.0f) --end;
    EXPECT_EQ((end - start + 1) / 2, last - first) << "heard for exactly as long as it lasts, once";
    // Well under the limiter's threshold, so it passes untouched.
    std::size_t same = 0;
    float worst = 0.0f;
    for (std::size_t i = 0; i < last - first && start + 2 * i + 1 < out.size(); ++i) {
        const float want = static_cast<float>(source[first + i]) / 32768.0f;
        const float l = std::fabs(out[start + 2 * i] - want), r = std::fabs(out[start + 2 * i + 1] - want);
        worst = std::max({worst, l, r});
        same += l == 0.0f && r == 0.0f;
    }
    EXPECT_EQ(same, last - first) << "both channels carry the mono samples; worst difference " << worst;
}

TEST_F(SdlSoundTest, TheMusicLoopsUntilItIsStopped) {
    // The length of the track as the mixer sees it.
    const auto blob = FindBlob("intro.ogg");
    Mix_Chunk* whole = Mix_LoadWAV_RW(SDL_RWFromConstMem(blob.data(), static_cast<int>(blob.size())), 1);
    ASSERT_NE(whole, nullptr);
    const long trackBytes = static_cast<long>(whole->alen);
    Mix_FreeChunk(whole);
    ASSERT_GT(trackBytes, 5 * kBytesPerSecond);

    const SoundId id = pf->LoadSound("intro.ogg", true);
    const PlaybackId music = pf->PlaySound(id);
    ASSERT_NE(music, 0);
    const long start = Written();  // the music began just before
    WaitForOutput(start + trackBytes + 2 * kBytesPerSecond);
    const long beforeStop = Written();
    pf->StopPlayback(music);
    const long stopped = Written();
    WaitForOutput(stopped + kBytesPerSecond);
    const auto out = Finish();

    // Sounding in every quarter second from the start until the stop,
    // across the end of the track and into its second time round.
    long quiet = 0;
    for (long at = start + kBytesPerSecond; at + kBytesPerSecond / 4 <= beforeStop; at += kBytesPerSecond / 4)
        quiet += Silent(out, at, at + kBytesPerSecond / 4);
    EXPECT_EQ(quiet, 0);
    EXPECT_FALSE(Silent(out, start + trackBytes, start + trackBytes + kBytesPerSecond / 2)) << "played again";
    // A few mixing buffers may have been under way at the stop; then silence.
    EXPECT_TRUE(Silent(out, stopped + kInFlight, static_cast<long>(out.size()) * 2));
}

TEST_F(SdlSoundTest, PauseHoldsTheMusicToo) {
    const PlaybackId music = pf->PlaySound(pf->LoadSound("intro.ogg", true));
    ASSERT_NE(music, 0);
    const long start = Written();
    WaitForOutput(start + kBytesPerSecond);
    const long beforePause = Written();
    pf->SetPaused(true);
    const long paused = Written();
    WaitForOutput(paused + kBytesPerSecond);
    const long beforeResume = Written();
    pf->SetPaused(false);
    const long resumed = Written();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    WaitForOutput(resumed + kBytesPerSecond);
    const auto out = Finish();
    EXPECT_FALSE(Silent(out, start + kBytesPerSecond / 4, beforePause)) << "playing before the pause";
    EXPECT_TRUE(Silent(out, paused + kInFlight, beforeResume)) << "silent while paused";
    EXPECT_FALSE(Silent(out, resumed + kInFlight, resumed + kBytesPerSecond)) << "playing again after it";
}

TEST_F(SdlSoundTest, PlaybackIdsStopOnlyTheirOwnPlayback) {
    // Effects that go on until stopped; as many as there are channels and
    // one more, each its own sound (only a few copies of one sound play).
    std::vector<SoundId> looping;
    for (int i = 0; i < 33; ++i) looping.push_back(pf->LoadSound("Fruit_snd3.wav", true));
    const SoundId effect = pf->LoadSound("Fruit_snd3.wav", false);

    // Every channel busy: the oldest playback gives way to the new one.
    std::vector<PlaybackId> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(pf->PlaySound(looping[static_cast<std::size_t>(i)]));
    EXPECT_EQ(Mix_Playing(-1), 32);
    const PlaybackId newest = pf->PlaySound(looping[32]);
    ASSERT_NE(newest, 0);
    EXPECT_EQ(Mix_Playing(-1), 32);
    pf->StopPlayback(ids[0]);
    EXPECT_EQ(Mix_Playing(-1), 32) << "the oldest's channel belongs to the newest now";
    pf->StopPlayback(newest);
    EXPECT_EQ(Mix_Playing(-1), 31);
    pf->StopPlayback(ids[1]);
    pf->StopPlayback(ids[1]);
    EXPECT_EQ(Mix_Playing(-1), 30);
    for (PlaybackId id : ids) pf->StopPlayback(id);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // An effect that has ended leaves its channel to the next playback.
    const PlaybackId fx = pf->PlaySound(effect);
    ASSERT_NE(fx, 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Mix_Playing(-1) > 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(Mix_Playing(-1), 0);
    const PlaybackId next = pf->PlaySound(looping[0]);
    pf->StopPlayback(fx);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the ended effect's id does not stop the playback after it";
    pf->StopPlayback(next);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlSoundTest, ANewMusicReplacesTheOldOneAndOnlyItsOwnIdStopsIt) {
    // The two tracks differ in length: that tells which one is playing.
    auto duration = [](const char* name) {
        const auto blob = FindBlob(name);
        Mix_Music* m = Mix_LoadMUS_RW(SDL_RWFromConstMem(blob.data(), static_cast<int>(blob.size())), 1);
        const double d = m ? Mix_MusicDuration(m) : -1.0;
        Mix_FreeMusic(m);
        return d;
    };
    const double titleLength = duration("intro.ogg"), levelLength = duration("inGame1.ogg");
    ASSERT_GT(titleLength, 0.0);
    ASSERT_GT(levelLength, 0.0);
    ASSERT_NE(titleLength, levelLength);

    const SoundId titleMusic = pf->LoadSound("intro.ogg", true);
    const SoundId levelMusic = pf->LoadSound("inGame1.ogg", true);
    const SoundId longEffect = pf->LoadSound("intro.ogg", false);
    const PlaybackId title = pf->PlaySound(titleMusic);
    ASSERT_NE(title, 0);
    EXPECT_EQ(Mix_MusicDuration(nullptr), titleLength);
    const PlaybackId level = pf->PlaySound(levelMusic);
    ASSERT_NE(level, 0);
    EXPECT_NE(level, title);
    EXPECT_EQ(Mix_MusicDuration(nullptr), levelLength) << "the level's music took the title's place";

    pf->StopPlayback(title);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the replaced title music's id leaves the level's music playing";
    // The channels' ids and the music's are apart.
    const PlaybackId fx = pf->PlaySound(longEffect);
    ASSERT_NE(fx, 0);
    pf->StopPlayback(fx);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    const PlaybackId fx2 = pf->PlaySound(longEffect);
    pf->StopPlayback(level);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT) << "stopped: it fades out";
    EXPECT_EQ(Mix_Playing(-1), 1);
    pf->StopPlayback(fx2);

    // The same track again is a new playback: the old id stays spent.
    const PlaybackId again = pf->PlaySound(titleMusic);
    ASSERT_NE(again, 0);
    EXPECT_NE(again, title);
    pf->StopPlayback(title);
    pf->StopPlayback(level);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_MusicDuration(nullptr), titleLength);
    pf->StopPlayback(again);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
}

TEST_F(SdlSoundTest, CopiesOfOneEffectStartedTogetherPlayAsOne) {
    const SoundId id = LoadTone(false);
    int playing = 0;
    testing::MixerSteps steps([&](long) {
        for (int i = 0; i < 10; ++i) pf->PlaySound(id);
        playing = Mix_Playing(-1);
        return false;
    });
    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(playing, 1);
    WaitUntilEffectsEnd();
    const auto out = Finish();
    const std::size_t start = FirstSounding(out);
    ASSERT_LT(2 * start, out.size()) << "never heard";
    EXPECT_NEAR(Peak(out, start, start + 64 * 16 * 20), kToneLevel, 1e-4) << "as loud as one copy";
}

TEST_F(SdlSoundTest, AtMostThreeCopiesOfOneEffectSoundTheOldestFadingOut) {
    const SoundId id = LoadTone(true);
    std::vector<int> playing;
    std::vector<PlaybackId> ids;
    testing::MixerSteps steps([&](long) {
        if (ids.size() == 7) {
            for (PlaybackId p : ids) pf->StopPlayback(p);
            return false;
        }
        ids.push_back(pf->PlaySound(id));
        playing.push_back(Mix_Playing(-1));
        return true;
    });
    ASSERT_TRUE(steps.Run());
    // The copy that gives way still plays while it fades.
    EXPECT_EQ(playing, (std::vector<int>{1, 2, 3, 4, 4, 4, 4}));
    WaitUntilEffectsEnd();
    const auto out = Finish();
    const std::size_t start = FirstSounding(out);
    ASSERT_LT(2 * start, out.size()) << "never heard";
    for (std::size_t b = 0; b < 7; ++b) {
        SCOPED_TRACE("buffer " + std::to_string(b));
        const std::size_t at = start + 1024 * b;
        const float copies = static_cast<float>(std::min<std::size_t>(b + 1, 3));
        EXPECT_NEAR(Peak(out, at + 256, at + 1024), copies * kToneLevel, 1e-4);
        // The oldest copy fades out over a few milliseconds rather than
        // being cut off (with a click) the moment the fourth starts.
        if (b >= 3) {
            EXPECT_GT(Peak(out, at + 64, at + 128), 3.3f * kToneLevel);
        }
    }
}

// The dragon's hit started at every mixer buffer (about the frame rate)
// while the dragon falls: once it has been heard, it is not started again
// before it has sounded whole. Started every time, it buzzed at the buffer
// rate (43 Hz), each copy cut short by the next.
TEST_F(SdlSoundTest, AnEffectStartedAgainAndAgainSoundsWholeAFewTimesInsteadOfBuzzing) {
    pf->RegisterEmbedded("Dragon_hit.wav", FindBlob("Dragon_hit.wav"));
    const SoundId hit = pf->LoadSound("Dragon_hit.wav", false);
    constexpr int kBuffers = 52;  // 1.2 s
    int heard = 0, buffers = 0;
    testing::MixerSteps steps([&](long) {
        if (buffers++ == kBuffers) return false;
        heard += pf->PlaySound(hit) != 0;
        return true;
    });
    ASSERT_TRUE(steps.Run());
    // Its whole length (0.36 s) is 15.5 buffers: heard at buffers 0, 16, 32 and 48.
    EXPECT_EQ(heard, 4);
    WaitUntilEffectsEnd();
    const auto out = Finish();
    const std::size_t start = FirstSounding(out);
    ASSERT_LT(2 * start + 2 * 1024 * kBuffers, out.size()) << "never heard";
    // How strongly the level swells and falls with every buffer: the
    // envelope (64-frame windows, 16 to a buffer) at the buffer rate,
    // against its mean.
    std::vector<double> envelope;
    for (std::size_t w = 0; w < kBuffers * 16; ++w) {
        double sum = 0.0;
        for (std::size_t i = 0; i < 64; ++i) sum += std::fabs(out[2 * (start + 64 * w + i)]);
        envelope.push_back(sum / 64.0);
    }
    double re = 0.0, im = 0.0, mean = 0.0;
    for (std::size_t w = 0; w < envelope.size(); ++w) {
        re += envelope[w] * std::cos(2.0 * M_PI * static_cast<double>(w) / 16.0);
        im += envelope[w] * std::sin(2.0 * M_PI * static_cast<double>(w) / 16.0);
        mean += envelope[w];
    }
    const double buzz = 2.0 * std::hypot(re, im) / mean;
    std::printf("modulation at the buffer rate: %.3f of the mean level\n", buzz);
    EXPECT_LT(buzz, 0.15);
}

// The music stopped while it plays fades out over about 100 ms, a mixer
// buffer at a time, instead of stopping dead (a click), and is silent soon
// after.
TEST_F(SdlSoundTest, StoppedMusicFadesOutWithoutAClick) {
    const SoundId id = pf->LoadSound("inGame1.ogg", true);
    PlaybackId music = 0;
    long startedAt = -1, stoppedAt = -1;
    // What is started or stopped between two buffers is heard from the next.
    testing::MixerSteps steps([&](long mixed) {
        if (startedAt < 0) {
            music = pf->PlaySound(id);
            startedAt = mixed + 1024;
            return true;
        }
        if (mixed + 1024 - startedAt < 44100) return true;  // a second of music first
        pf->StopPlayback(music);
        stoppedAt = mixed + 1024;
        return false;
    });
    ASSERT_TRUE(steps.Run());
    ASSERT_NE(music, 0);
    WaitForOutput(Written() + kBytesPerSecond);
    const auto out = Finish();
    const std::size_t stop = FirstSounding(out) + static_cast<std::size_t>(stoppedAt - startedAt);
    ASSERT_LT(2 * (stop + 44100), out.size());
    auto rms = [&](std::size_t from, std::size_t to) {
        double sum = 0.0;
        for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(out[i]) * out[i];
        return std::sqrt(sum / static_cast<double>(2 * (to - from)));
    };
    const double before = rms(stop - 4096, stop);
    std::vector<double> buffers;
    for (std::size_t b = 0; b < 7; ++b) buffers.push_back(rms(stop + 1024 * b, stop + 1024 * (b + 1)) / before);
    for (double g : buffers) std::printf("%.2f ", g);
    std::printf("of the level before, buffer by buffer from the stop\n");
    EXPECT_GT(buffers[0], 0.5) << "stopped dead";
    EXPECT_GT(buffers[2], 0.1) << "still fading 50 ms on";
    EXPECT_LT(Peak(out, stop + 6615, stop + 44100), 1e-6f) << "silent from 150 ms after the stop";
}

// The player's volumes scale what the mixer puts out: the effects at 100,
// 50 and 0 per cent, then the music at 0 under an effect at full volume.
TEST_F(SdlSoundTest, TheVolumesScaleWhatTheMixerPutsOut) {
    const SoundId effect = LoadTone(false);  // 20 buffers long
    constexpr int kVolumes[] = {100, 50, 0};
    int buffer = 0;
    testing::MixerSteps steps([&](long) {
        if (buffer % 25 == 0 && buffer / 25 < 3) {
            pf->SetVolumes(100, kVolumes[buffer / 25]);
            pf->PlaySound(effect);
        }
        return ++buffer < 80;
    });
    ASSERT_TRUE(steps.Run());
    WaitUntilEffectsEnd();
    const auto out = Finish();
    const std::size_t start = FirstSounding(out);
    ASSERT_LT(2 * (start + 80 * 1024), out.size()) << "never heard";
    const float full = Peak(out, start, start + 20 * 1024), half = Peak(out, start + 25 * 1024, start + 45 * 1024);
    EXPECT_NEAR(full, kToneLevel, 1e-4);
    EXPECT_NEAR(20.0 * std::log10(half / full), -6.0, 0.1) << "50 per cent";
    EXPECT_EQ(Peak(out, start + 50 * 1024, start + 80 * 1024), 0.0f) << "0 per cent is silence";
}

TEST_F(SdlSoundTest, MusicAtNoVolumeLeavesOnlyTheEffects) {
    const SoundId effect = LoadTone(false);
    const SoundId music = pf->LoadSound("inGame1.ogg", true);
    pf->SetVolumes(0, 100);
    testing::MixerSteps steps([&](long) {
        pf->PlaySound(music);
        pf->PlaySound(effect);
        return false;
    });
    ASSERT_TRUE(steps.Run());
    WaitUntilEffectsEnd();
    const auto out = Finish();
    const std::size_t start = FirstSounding(out);
    ASSERT_LT(2 * (start + 20 * 1024), out.size()) << "never heard";
    float worst = 0.0f;
    for (std::size_t i = 0; i < 20 * 1024; ++i) {
        const float want = kToneLevel * static_cast<float>(std::cos(2.0 * M_PI * static_cast<double>(i) / 64.0));
        worst = std::max(worst, std::fabs(out[2 * (start + i)] - want));
    }
    EXPECT_LT(worst, 1e-4f) << "the output is the effect alone";
    EXPECT_EQ(Peak(out, start + 21 * 1024, out.size() / 2), 0.0f) << "and silence after it";
}

TEST(SdlSilentTest, WithoutASoundDeviceTheGameRunsSilent) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    SdlPlatform pf;
    ASSERT_TRUE(pf.Init()) << pf.Error();
    EXPECT_FALSE(pf.AudioOpen());
    pf.RegisterEmbedded("Fruit_snd3.wav", FindBlob("Fruit_snd3.wav"));
    pf.RegisterEmbedded("intro.ogg", FindBlob("intro.ogg"));
    const SoundId id = pf.LoadSound("Fruit_snd3.wav", false);
    const SoundId music = pf.LoadSound("intro.ogg", true);
    EXPECT_GE(id, 0);
    EXPECT_GE(music, 0);
    EXPECT_EQ(pf.PlaySound(id), 0);
    EXPECT_EQ(pf.PlaySound(music), 0);
    pf.StopPlayback(0);
    pf.SetPaused(true);
    pf.SetPaused(false);
    ASSERT_TRUE(pf.OpenDisplay(320, 240, 0)) << pf.Error();
}

}  // namespace
}  // namespace zavok
