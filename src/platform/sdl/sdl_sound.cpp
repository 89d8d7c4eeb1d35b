// Sounds through SDL2_mixer: effects as chunks, one playback per mixer
// channel; the music (looping Ogg Vorbis) streamed from its bytes through the
// mixer's one music stream, decoded as it plays.
//
// The mixer works in floats, so that a sum of many sounds keeps its shape
// past full scale until the limiter on the final mix brings it down. Its
// level is the sound files' own: the music and every effect are levelled
// against each other when they are made. The game may start the same effect
// many times a frame (every hit on the boss); here only a few copies of one
// effect sound at once, copies started together play as one, and a start
// that comes sooner after the last heard one than the effect's own gap
// (sound_gaps.txt, made with the effects) is not heard at all. Stopping the
// music fades it out.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/embedded.h"
#include "platform/sdl/sdl_platform.h"

namespace zavok {

namespace {

constexpr int kMixChannels = 32;
constexpr int kMixRate = 44100;
// Copies of one effect that may sound at once; the next start makes the
// oldest one give way.
constexpr int kMaxCopies = 3;
// How long a copy that gives way takes to fade out (5 ms): cut off at once
// it would click.
constexpr int kFadeFrames = kMixRate / 200;

// Stopping the music fades it out over this long: cut off at once it would
// click.
constexpr int kMusicFadeMs = 100;

// The gaps file made with the effects: "FILE MILLISECONDS" lines, '#' comments.
constexpr std::string_view kGapsFile = "sound_gaps.txt";

// The shortest gap between two heard starts of the effect in `file`, in
// sample frames; 0 when the table names none.
std::uint64_t GapFrames(std::span<const std::uint8_t> table, std::string_view file) {
    std::string_view text(reinterpret_cast<const char*>(table.data()), table.size());
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t space = line.find(' ');
        if (line.empty() || line[0] == '#' || space == std::string_view::npos || line.substr(0, space) != file) continue;
        std::uint32_t ms = 0;
        const std::string_view number = line.substr(space + 1);
        if (std::from_chars(number.data(), number.data() + number.size(), ms).ec != std::errc()) return 0;
        return std::uint64_t{ms} * kMixRate / 1000;
    }
    return 0;
}

// A playback id: the generation of the channel's use above the channel
// number + 1 (so that no id is 0). Up to 63 channels fit. The music
// stream's playbacks have 0 below their generation.
constexpr int kChannelBits = 6;
constexpr std::uint32_t kGenerationMask = 0xFFFFF;

// The next generation of a channel or of the music stream; never 0.
std::uint32_t NextGeneration(std::uint32_t& gen) {
    gen = (gen + 1) & kGenerationMask;
    if (gen == 0) gen = 1;
    return gen;
}

// The mixer's last step before the device: the limiter, and the count of
// buffers made. Runs on the sound thread.
void PostMix(void* udata, Uint8* stream, int len) {
    SoundMix& mix = *static_cast<SoundMix*>(udata);
    const std::size_t frames = static_cast<std::size_t>(len) / (2 * sizeof(float));
    mix.limiter->Process(reinterpret_cast<float*>(stream), frames);
    mix.framesMixed.fetch_add(frames, std::memory_order_release);
    mix.buffersMixed.fetch_add(1, std::memory_order_release);
}

// Fades a channel's sound out over kFadeFrames and keeps it silent after;
// the channel is halted at the next start. Runs on the sound thread.
void FadeOut(int channel, void* stream, int len, void* udata) {
    Voice& v = static_cast<Voice*>(udata)[channel];
    float* s = static_cast<float*>(stream);
    int left = v.fadeLeft.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < static_cast<std::size_t>(len) / (2 * sizeof(float)); ++i) {
        const float g = static_cast<float>(left) / kFadeFrames;
        s[2 * i] *= g;
        s[2 * i + 1] *= g;
        if (left > 0) --left;
    }
    v.fadeLeft.store(left, std::memory_order_release);
}

}  // namespace

void SdlPlatform::OpenAudio() {
    // Apart from the rest: without a sound device the game plays silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (Mix_OpenAudioDevice(kMixRate, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kMixChannels);
    mix_.voices = std::make_unique<Voice[]>(kMixChannels);
    mix_.channels = kMixChannels;
    mix_.limiter = std::make_unique<Limiter>(kMixRate);
    Mix_SetPostMix(PostMix, &mix_);
    audioOpen_ = true;
    Mix_Volume(-1, effectsVolume_);
    Mix_VolumeMusic(musicVolume_);
}

void SdlPlatform::SetVolumes(int musicPercent, int effectsPercent) {
    auto level = [](int percent) { return (std::clamp(percent, 0, 100) * MIX_MAX_VOLUME + 50) / 100; };
    musicVolume_ = level(musicPercent);
    effectsVolume_ = level(effectsPercent);
    if (!MixerOpen()) return;
    Mix_Volume(-1, effectsVolume_);
    Mix_VolumeMusic(musicVolume_);
}

void SdlPlatform::CloseAudio() {
    if (!audioOpen_) return;
    if (MixerOpen()) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (Chunk& c : chunks_) {
        if (c.chunk) Mix_FreeChunk(c.chunk);
        if (c.music) Mix_FreeMusic(c.music);
    }
    if (MixerOpen()) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen_ = false;
}

void SdlPlatform::LoadSoundData(SoundId id, const Sound& s) {
    if (static_cast<std::size_t>(id) >= chunks_.size()) chunks_.resize(static_cast<std::size_t>(id) + 1);
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    c.looping = s.looping;
    c.gapFrames = GapFrames(FindBlob(kGapsFile), s.name);
    if (!audioOpen_ || s.bytes.empty()) return;
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    // A looping Ogg is music: only its headers are read here, it is decoded
    // as it plays. Everything else is decoded whole.
    const bool ogg = s.bytes.size() >= 4 && std::memcmp(s.bytes.data(), "OggS", 4) == 0;
    if (s.looping && ogg)
        c.music = Mix_LoadMUS_RW(rw, 1);
    else
        c.chunk = Mix_LoadWAV_RW(rw, 1);
}

// The channel a new playback of `id` goes to. Copies that faded out are
// halted first. A copy started since the mixer last ran has not sounded yet:
// the new one takes its place (together they would only be one louder copy).
// With kMaxCopies sounding, the oldest fades out. Then a free channel, or, if
// every channel is busy, the one whose playback began first.
int SdlPlatform::ChannelFor(SoundId id) {
    const std::uint64_t mixed = mix_.buffersMixed.load(std::memory_order_acquire);
    int copies = 0, oldestCopy = -1, oldest = -1, unheard = -1;
    for (int ch = 0; ch < mix_.channels; ++ch) {
        Voice& v = mix_.voices[static_cast<std::size_t>(ch)];
        if (v.fading && v.fadeLeft.load(std::memory_order_acquire) == 0) {
            Mix_HaltChannel(ch);
            v.fading = false;
        }
        if (!Mix_Playing(ch)) continue;
        if (oldest < 0 || v.started < mix_.voices[static_cast<std::size_t>(oldest)].started) oldest = ch;
        if (v.sound != id || v.fading) continue;
        ++copies;
        if (v.mixedBefore == mixed) unheard = ch;
        if (oldestCopy < 0 || v.started < mix_.voices[static_cast<std::size_t>(oldestCopy)].started) oldestCopy = ch;
    }
    if (unheard >= 0) return unheard;
    if (copies >= kMaxCopies) {
        Voice& v = mix_.voices[static_cast<std::size_t>(oldestCopy)];
        v.fadeLeft.store(kFadeFrames, std::memory_order_release);
        v.fading = Mix_RegisterEffect(oldestCopy, FadeOut, nullptr, mix_.voices.get()) != 0;
        if (!v.fading) Mix_HaltChannel(oldestCopy);
    }
    for (int ch = 0; ch < mix_.channels; ++ch)
        if (!Mix_Playing(ch)) return ch;
    return oldest;
}

PlaybackId SdlPlatform::StartPlayback(SoundId id) {
    if (!MixerOpen() || static_cast<std::size_t>(id) >= chunks_.size()) return 0;
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    if (c.music) {
        // One music at a time: a new one takes the place of the one playing,
        // and of one still fading out (the mixer would wait for that fade).
        if (Mix_FadingMusic() == MIX_FADING_OUT) Mix_HaltMusic();
        if (Mix_PlayMusic(c.music, -1) != 0) return 0;
        return static_cast<PlaybackId>(NextGeneration(mix_.musicGeneration) << kChannelBits);
    }
    if (!c.chunk) return 0;
    // Too soon after its last heard start: this one goes unheard.
    const std::uint64_t now = mix_.framesMixed.load(std::memory_order_acquire);
    if (c.gapFrames > 0 && c.lastStart && now - *c.lastStart < c.gapFrames) return 0;
    const int ch = ChannelFor(id);
    if (ch < 0 || ch >= mix_.channels) return 0;
    Mix_HaltChannel(ch);
    if (Mix_PlayChannel(ch, c.chunk, c.looping ? -1 : 0) != ch) return 0;
    Voice& v = mix_.voices[static_cast<std::size_t>(ch)];
    v.started = ++mix_.playbacksStarted;
    v.sound = id;
    v.mixedBefore = mix_.buffersMixed.load(std::memory_order_acquire);
    v.fading = false;
    c.lastStart = now;
    const std::uint32_t gen = NextGeneration(v.generation);
    return static_cast<PlaybackId>((gen << kChannelBits) | static_cast<std::uint32_t>(ch + 1));
}

void SdlPlatform::EndPlayback(PlaybackId playback) {
    if (!MixerOpen() || playback <= 0) return;
    const auto bits = static_cast<std::uint32_t>(playback);
    const int ch = static_cast<int>(bits & ((1u << kChannelBits) - 1)) - 1;
    const std::uint32_t gen = bits >> kChannelBits;
    if (ch < 0) {
        // A music playback that another has since replaced is left alone.
        if (gen == mix_.musicGeneration) Mix_FadeOutMusic(kMusicFadeMs);
        return;
    }
    if (ch >= mix_.channels) return;
    // A channel that has since been given to another playback is left alone.
    if (mix_.voices[static_cast<std::size_t>(ch)].generation != gen) return;
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
}

}  // namespace zavok
