// Helpers for the tests that hear the game's sound through SDL's disk audio
// driver.
#pragma once
#include <SDL_mixer.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace zavok::testing {

// A fresh file for the disk driver to write the mixed output into, chosen
// before SDL's sound starts (the driver writes as fast as it can); removed
// at the end.
class DiskAudioFile {
public:
    explicit DiskAudioFile(const char* pattern) {
        std::string name = pattern;
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        close(fd);
        path_ = name;
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
    }
    ~DiskAudioFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    DiskAudioFile(const DiskAudioFile&) = delete;
    DiskAudioFile& operator=(const DiskAudioFile&) = delete;
    const std::string& Path() const { return path_; }  // empty: no file could be made

private:
    std::string path_;
};

// Runs a test's steps on the sound thread, between two of the mixer's
// buffers (as an effect on the whole mix, before the post-mix limiter), so
// that what a step starts lands exactly at the next buffer however fast the
// disk driver writes. SDL's locks let the mixer be called from there.

class MixerSteps {
public:
    // `step` is given the sample frames mixed before this point and says
    // whether to go on.
    explicit MixerSteps(std::function<bool(long)> step) : step_(std::move(step)) {}
    ~MixerSteps() { Stop(); }
    MixerSteps(const MixerSteps&) = delete;
    MixerSteps& operator=(const MixerSteps&) = delete;

    // Steps until `step` says stop; false if it never did within the time.
    bool Run(std::chrono::seconds giveUp = std::chrono::seconds(300)) {
        Uint16 format = 0;
        int channels = 0, rate = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) == 0) return false;
        bytesPerFrame_ = channels * SDL_AUDIO_BITSIZE(format) / 8;
        if (Mix_RegisterEffect(MIX_CHANNEL_POST, &MixerSteps::Between, nullptr, this) == 0) return false;
        registered_ = true;
        const auto end = std::chrono::steady_clock::now() + giveUp;
        while (!done_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Stop();
        return done_;
    }

private:
    void Stop() {
        if (registered_) Mix_UnregisterEffect(MIX_CHANNEL_POST, &MixerSteps::Between);
        registered_ = false;
    }
    static void Between(int, void*, int len, void* udata) {
        auto* self = static_cast<MixerSteps*>(udata);
        if (self->done_) return;
        if (!self->step_(self->mixed_)) self->done_ = true;
        self->mixed_ += len / self->bytesPerFrame_;
    }

    std::function<bool(long)> step_;
    int bytesPerFrame_ = 4;
    long mixed_ = 0;
    std::atomic<bool> done_{false};
    bool registered_ = false;
};

}  // namespace zavok::testing
