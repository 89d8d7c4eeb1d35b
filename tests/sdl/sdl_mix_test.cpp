// The busiest moments of real games, played through the SDL platform's sound
// into SDL's disk audio driver, with the real mixer and the real sound files:
// the mix must never reach full scale, nor a true peak of -1 dBFS.
//
// The sounds are those the headless game records for a golden replay, frame
// by frame (the dump's "sounds" and "stopped"). They are started from inside
// the mixer, between two of its buffers (an effect on the final mix, before
// the limiter), each frame's sounds at the first buffer that begins at or
// after the frame's time (60 frames a second). That is where they would land
// from the game's own loop, and it makes the output the same on every run
// however fast the driver writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "meter/audio_file.h"
#include "meter/meter.h"
#include "platform/embedded.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl/disk_audio.h"
#include "support/sound_log.h"

namespace zavok {
namespace {

using testing::SoundLog;

constexpr long kFrameSamples = 44100 / 60;

// Plays the stretch's sounds; a step between two of the mixer's buffers.
struct Driver {
    SdlPlatform* pf = nullptr;
    const SoundLog* log = nullptr;
    std::size_t first = 0, count = 0;  // the stretch, in the log's frames
    std::map<std::string, SoundId> ids;
    std::map<std::string, PlaybackId> loops;  // music playing, by name
    std::size_t next = 0;                     // the stretch's next frame to start

    void Play(const std::string& name) {
        const PlaybackId p = pf->PlaySound(ids.at(name));
        if (name.ends_with(".ogg")) loops[name] = p;
    }
    // `mixed`: sample frames mixed since the stretch began. Goes on until a
    // second after the last frame's sounds, for them to end, then stops
    // everything.
    bool Step(long mixed) {
        if (mixed == 0 && first > 0)
            for (const std::string& name : log->frames[first - 1].loopsAfter) Play(name);
        for (; next < count && static_cast<long>(next) * kFrameSamples <= mixed; ++next) {
            const testing::FrameSounds& f = log->frames[first + next];
            for (const std::string& name : f.stopped) pf->StopPlayback(loops[name]);
            for (const std::string& name : f.started) Play(name);
        }
        if (mixed < static_cast<long>(count) * kFrameSamples + 44100) return true;
        // Silence from here on, however long the device runs before it is closed.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        return false;
    }
};

struct Busy {
    const char* replay;
    std::size_t frames;      // length of the stretch: its busiest so many frames
    std::size_t leastStarts;  // the sounds it starts, at least
    bool bossWithStream;
};

class SdlMixTest : public ::testing::TestWithParam<Busy> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_FALSE(file.Path().empty());
        path = file.Path();
    }
    testing::DiskAudioFile file{"/tmp/zavok-mix-XXXXXX"};
    std::string path;
};

TEST_P(SdlMixTest, TheBusiestStretchNeverReachesFullScale) {
    const Busy& busy = GetParam();
    SoundLog log;
    std::string error;
    ASSERT_TRUE(testing::LogReplaySounds(std::string(ZAVOK_SOURCE_DIR "/tests/replays/") + busy.replay, log, error))
        << error;
    ASSERT_GE(log.frames.size(), busy.frames);
    Driver d;
    d.log = &log;
    d.count = busy.frames;
    d.first = log.Busiest(busy.frames);
    const std::size_t starts = log.Starts(d.first, d.count);
    std::printf("%s: frames %zu to %zu, %zu sounds started\n", busy.replay, d.first + 1, d.first + d.count, starts);
    if (busy.bossWithStream) {
        const testing::FrameSounds& mid = log.frames[d.first + d.count / 2];
        ASSERT_GT(mid.bossEnergy, 0) << "the boss is being fought";
        ASSERT_EQ(mid.weapon, WeaponStream);
    }
    ASSERT_GE(starts, busy.leastStarts) << "a busy stretch";

    meter::Audio out;
    meter::RawFormat raw = meter::RawFormat::S16;
    {
        auto pf = std::make_unique<SdlPlatform>();
        ASSERT_TRUE(pf->Init()) << pf->Error();
        ASSERT_TRUE(pf->AudioOpen());
        d.pf = pf.get();
        for (std::size_t i = d.first > 0 ? d.first - 1 : 0; i < d.first + d.count; ++i)
            for (const auto& names : {log.frames[i].started, log.frames[i].loopsAfter})
                for (const std::string& n : names)
                    if (!d.ids.count(n)) {
                        pf->RegisterEmbedded(n, FindBlob(n));
                        d.ids[n] = pf->LoadSound(n, n.ends_with(".ogg"));
                    }
        Uint16 format = 0;
        int channels = 0, rate = 0;
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
        ASSERT_EQ(channels, 2);
        ASSERT_EQ(rate, 44100);
        testing::MixerSteps steps([&d](long mixed) { return d.Step(mixed); });
        ASSERT_TRUE(steps.Run()) << "the mixer stalled";
        raw = SDL_AUDIO_ISFLOAT(format) ? meter::RawFormat::F32 : meter::RawFormat::S16;
        pf.reset();
        ASSERT_TRUE(meter::ReadRaw(path, raw, 2, 44100, out, error)) << error;
        if (const char* keep = std::getenv("ZAVOK_KEEP_MIX"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + busy.replay + (raw == meter::RawFormat::F32 ? ".f32" : ".s16"),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // From the first sound on: the silence before it would move the blocks
    // the loudness is measured in.
    std::size_t lead = 0;
    while (lead < out.samples.size() && out.samples[lead] == 0.0) ++lead;
    out.samples.erase(out.samples.begin(), out.samples.begin() + static_cast<long>(lead - lead % 2));
    const meter::Signal s = out.View();
    ASSERT_GE(s.Frames(), static_cast<std::size_t>(busy.frames * kFrameSamples));
    const meter::Clipping clip = meter::FullScale(s, 32767.0 / 32768.0);
    const double truePeak = meter::Db(meter::TruePeak(s)), loudness = meter::Integrated(s);
    std::printf("%s: %.1f LUFS, true peak %.2f dBTP, %.2f %% of samples at full scale, longest run %.1f ms\n",
                busy.replay, loudness, truePeak, 100.0 * static_cast<double>(clip.samples) / static_cast<double>(s.samples.size()),
                1000.0 * static_cast<double>(clip.longestRun) / 44100.0);
    EXPECT_GT(loudness, -30.0) << "the stretch is heard";
    EXPECT_EQ(clip.samples, 0u) << "samples at full scale; the longest run " << clip.longestRun << " frames";
    EXPECT_LT(truePeak, -1.0);
}

INSTANTIATE_TEST_SUITE_P(Replays, SdlMixTest,
                         // The whole fight against the boss with the stream: 7 to 20 hits a frame.
                         // The last life's falls: the hit sound again every frame.
                         ::testing::Values(Busy{"weapons.txt", 120, 900, true}, Busy{"lose.txt", 120, 70, false}),
                         [](const ::testing::TestParamInfo<Busy>& p) {
                             const std::string name = p.param.replay;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace zavok
