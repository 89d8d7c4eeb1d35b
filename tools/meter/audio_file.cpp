/*
 * Loads WAV, Ogg Vorbis and headerless sample files into one form, interleaved doubles with full
 * scale at 1.0, and makes stereo or shortened copies of it. ReadWav and ReadRaw load the whole
 * file and share Convert, while ReadOgg takes decoded floats from vorbisfile. WAV and raw data are
 * trimmed to whole frames, the unit in which Cut works.
 */
#include "audio_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace meter {

namespace {

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Built by shifts, so the host's byte order does not matter: 44 AC 00 00 in hex gives 44100.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Samples of one of the formats we write or SDL writes, scaled to 1.0.
void Convert(const std::uint8_t* p, std::size_t bytes, int bits, bool isFloat, std::vector<double>& out) {
    // Floats are taken as they are and may go beyond 1.0. Bytes too few for a whole sample at the
    // end are dropped.
    if (isFloat) {
        for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
            float f;
            const std::uint32_t u = Le32(p + i);
            std::memcpy(&f, &u, 4);
            out.push_back(f);
        }
    } else if (bits == 16) {
        // -32768 becomes -1.0 and 32767 just under 1.0.
        for (std::size_t i = 0; i + 2 <= bytes; i += 2) out.push_back(static_cast<std::int16_t>(Le16(p + i)) / 32768.0);
    } else {
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -1.0 and 255 becomes
        // 127/128.
        for (std::size_t i = 0; i < bytes; ++i) out.push_back((p[i] - 128) / 128.0);
    }
}

}  // namespace

bool ReadWav(const std::string& path, Audio& out, std::string& error) {
    std::vector<std::uint8_t> b;
    if (!ReadBytes(path, b, error)) return false;
    // Set ahead for all the failures below, and cleared on success.
    error = path + " is not a WAV file we can read";
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
    int format = 0, bits = 0;
    out = Audio{};
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::size_t size = Le32(&b[at + 4]), body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap.
        if (size > b.size() - body) return false;
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
            format = Le16(&b[body]);
            out.channels = Le16(&b[body + 2]);
            out.rate = static_cast<int>(Le32(&b[body + 4]));
            bits = Le16(&b[body + 14]);
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            // Format 1 is integer PCM and 3 is IEEE float. A data chunk ahead of the fmt chunk
            // finds format still 0 and is refused.
            const bool pcm = format == 1 && (bits == 8 || bits == 16), flt = format == 3 && bits == 32;
            if (!(pcm || flt) || out.channels < 1) return false;
            Convert(&b[body], size, bits, flt, out.samples);
            // Drops an incomplete last frame: 7 stereo samples become 6.
            out.samples.resize(out.samples.size() - out.samples.size() % static_cast<std::size_t>(out.channels));
            error.clear();
            return true;
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes at 20 puts the next chunk at
        // 26.
        at = body + size + (size & 1);
    }
    return false;
}

bool ReadOgg(const std::string& path, Audio& out, std::string& error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        error = path + " does not open as Ogg Vorbis";
        return false;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    out = Audio{};
    out.channels = vi->channels;
    out.rate = static_cast<int>(vi->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        // n counts samples per channel, and each channel has its own array, so they are
        // interleaved here.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return true;
}

bool ReadRaw(const std::string& path, RawFormat format, int channels, int rate, Audio& out, std::string& error) {
    std::vector<std::uint8_t> b;
    if (!ReadBytes(path, b, error)) return false;
    out = Audio{};
    out.channels = channels;
    out.rate = rate;
    Convert(b.data(), b.size(), format == RawFormat::F32 ? 32 : 16, format == RawFormat::F32, out.samples);
    // channels must not be 0, since it is the divisor.
    out.samples.resize(out.samples.size() - out.samples.size() % static_cast<std::size_t>(channels));
    return true;
}

Audio AsStereo(const Audio& a) {
    // Only mono is doubled; more than two channels also come back unchanged.
    if (a.channels != 1) return a;
    Audio s{2, a.rate, {}};
    s.samples.reserve(a.samples.size() * 2);
    for (double x : a.samples) s.samples.insert(s.samples.end(), {x, x});
    return s;
}

Audio Cut(const Audio& a, double from, double to) {
    const std::size_t frames = a.samples.size() / static_cast<std::size_t>(a.channels);
    const auto frame = [&](double t) {
        return std::min(frames, static_cast<std::size_t>(std::max(0.0, std::floor(t * a.rate))));
    };
    Audio c{a.channels, a.rate, {}};
    const std::size_t ch = static_cast<std::size_t>(a.channels);
    c.samples.assign(a.samples.begin() + static_cast<long>(frame(from) * ch),
                     a.samples.begin() + static_cast<long>(std::max(frame(from), frame(to)) * ch));
    return c;
}

}  // namespace meter
