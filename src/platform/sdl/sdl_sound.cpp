// Sounds: WAV through SDL2_mixer, Ogg Vorbis decoded whole with libvorbisfile
// into the mixer's own sample format; one playback per mixer channel.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_platform.h"

namespace zavok {

namespace {

// A playback id: the generation of the channel's use above the channel
// number + 1 (so that no id is 0). Up to 63 channels fit.
constexpr int kChannelBits = 6;
constexpr std::uint32_t kGenerationMask = 0xFFFFF;

struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

std::size_t StreamRead(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const std::size_t n = std::min(count, (s->size - s->pos) / size);
    std::memcpy(ptr, s->data + s->pos, n * size);
    s->pos += n * size;
    return n;
}

int StreamSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<ogg_int64_t>(s->pos); break;
        case SEEK_END: base = static_cast<ogg_int64_t>(s->size); break;
        default: return -1;
    }
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(s->size)) return -1;
    s->pos = static_cast<std::size_t>(to);
    return 0;
}

long StreamTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

// Decodes a whole Ogg Vorbis file to signed 16-bit samples in the machine's
// byte order. False when it is not one.
bool DecodeVorbis(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& pcm, int& channels, int& rate) {
    MemoryStream stream{bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) return false;
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info->channels;
    rate = static_cast<int>(info->rate);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    pcm.clear();
    if (frames > 0) pcm.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * 2);
    char buf[16384];
    int section = 0;
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    for (;;) {
        const long n = ov_read(&vf, buf, sizeof buf, bigEndian, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;
        if (n < 0) break;
        pcm.insert(pcm.end(), buf, buf + n);
    }
    ov_clear(&vf);
    return !pcm.empty();
}

// Decodes an Ogg Vorbis file into the device's sample format; empty on failure.
std::vector<std::uint8_t> DecodeForDevice(std::span<const std::uint8_t> bytes, Uint16 format, int channels,
                                          int frequency) {
    std::vector<std::uint8_t> pcm;
    int srcChannels = 0, rate = 0;
    if (!DecodeVorbis(bytes, pcm, srcChannels, rate)) return {};
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(srcChannels), rate, format,
                                        static_cast<Uint8>(channels), frequency);
    if (built < 0) return {};
    if (built > 0) {
        cvt.len = static_cast<int>(pcm.size());
        pcm.resize(pcm.size() * static_cast<std::size_t>(cvt.len_mult));
        cvt.buf = pcm.data();
        if (SDL_ConvertAudio(&cvt) != 0) return {};
        pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    pcm.shrink_to_fit();
    return pcm;
}

}  // namespace

void SdlPlatform::LoadSoundData(SoundId id, const Sound& s) {
    if (static_cast<std::size_t>(id) >= chunks_.size()) chunks_.resize(static_cast<std::size_t>(id) + 1);
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    c.looping = s.looping;
    if (!audioOpen_ || s.bytes.size() < 4) return;
    if (std::memcmp(s.bytes.data(), "OggS", 4) == 0) {
        // The music takes a few hundred milliseconds to decode: it goes on
        // beside the rest of the start-up, and the first playback waits for it.
        c.decoding = std::async(std::launch::async, DecodeForDevice, s.bytes, audioFormat_, audioChannels_,
                                audioFrequency_);
    } else {
        c.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size())), 1);
    }
}

Mix_Chunk* SdlPlatform::Ready(Chunk& c) {
    if (c.decoding.valid()) {
        c.pcm = c.decoding.get();
        if (!c.pcm.empty()) c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    }
    return c.chunk;
}

PlaybackId SdlPlatform::StartPlayback(SoundId id) {
    if (!audioOpen_ || static_cast<std::size_t>(id) >= chunks_.size()) return 0;
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    if (!Ready(c)) return 0;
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
    std::uint32_t& gen = channelGeneration_[static_cast<std::size_t>(ch)];
    gen = (gen + 1) & kGenerationMask;
    if (gen == 0) gen = 1;
    return static_cast<PlaybackId>((gen << kChannelBits) | static_cast<std::uint32_t>(ch + 1));
}

void SdlPlatform::EndPlayback(PlaybackId playback) {
    if (!audioOpen_ || playback <= 0) return;
    const auto bits = static_cast<std::uint32_t>(playback);
    const int ch = static_cast<int>(bits & ((1u << kChannelBits) - 1)) - 1;
    const std::uint32_t gen = bits >> kChannelBits;
    if (ch < 0 || static_cast<std::size_t>(ch) >= channelGeneration_.size()) return;
    // A channel that has since been given to another playback is left alone.
    if (channelGeneration_[static_cast<std::size_t>(ch)] != gen) return;
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
}

}  // namespace zavok
