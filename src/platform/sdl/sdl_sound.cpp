// Sounds through SDL2_mixer: effects as chunks, one playback per mixer
// channel; the music (looping Ogg Vorbis) streamed from its bytes through the
// mixer's one music stream, decoded as it plays.
#include <cstring>

#include "platform/sdl/sdl_platform.h"

namespace zavok {

namespace {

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

}  // namespace

void SdlPlatform::LoadSoundData(SoundId id, const Sound& s) {
    if (static_cast<std::size_t>(id) >= chunks_.size()) chunks_.resize(static_cast<std::size_t>(id) + 1);
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    c.looping = s.looping;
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

PlaybackId SdlPlatform::StartPlayback(SoundId id) {
    if (!MixerOpen() || static_cast<std::size_t>(id) >= chunks_.size()) return 0;
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    if (c.music) {
        // One music at a time: a new one takes the place of the one playing.
        if (Mix_PlayMusic(c.music, -1) != 0) return 0;
        return static_cast<PlaybackId>(NextGeneration(musicGeneration_) << kChannelBits);
    }
    if (!c.chunk) return 0;
    const int loops = c.looping ? -1 : 0;
    int ch = Mix_PlayChannel(-1, c.chunk, loops);
    if (ch < 0) {
        // Every channel is busy: the oldest playback gives way.
        ch = 0;
        for (std::size_t i = 1; i < channelStarted_.size(); ++i)
            if (channelStarted_[i] < channelStarted_[static_cast<std::size_t>(ch)]) ch = static_cast<int>(i);
        Mix_HaltChannel(ch);
        ch = Mix_PlayChannel(ch, c.chunk, loops);
        if (ch < 0) return 0;
    }
    if (static_cast<std::size_t>(ch) >= channelGeneration_.size()) return 0;
    channelStarted_[static_cast<std::size_t>(ch)] = ++playbacksStarted_;
    const std::uint32_t gen = NextGeneration(channelGeneration_[static_cast<std::size_t>(ch)]);
    return static_cast<PlaybackId>((gen << kChannelBits) | static_cast<std::uint32_t>(ch + 1));
}

void SdlPlatform::EndPlayback(PlaybackId playback) {
    if (!MixerOpen() || playback <= 0) return;
    const auto bits = static_cast<std::uint32_t>(playback);
    const int ch = static_cast<int>(bits & ((1u << kChannelBits) - 1)) - 1;
    const std::uint32_t gen = bits >> kChannelBits;
    if (ch < 0) {
        // A music playback that another has since replaced is left alone.
        if (gen == musicGeneration_) Mix_HaltMusic();
        return;
    }
    if (static_cast<std::size_t>(ch) >= channelGeneration_.size()) return;
    // A channel that has since been given to another playback is left alone.
    if (channelGeneration_[static_cast<std::size_t>(ch)] != gen) return;
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
}

}  // namespace zavok
