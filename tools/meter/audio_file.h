// Reading sound for measurement: WAV (8- or 16-bit PCM, 32-bit float), Ogg
// Vorbis, and the raw stereo stream SDL's disk audio driver writes.
#pragma once
#include <string>
#include <vector>

#include "meter.h"

namespace meter {

struct Audio {
    int channels = 0;
    int rate = 0;
    std::vector<double> samples;  // interleaved, full scale 1.0
    Signal View() const { return Signal{samples, channels, rate}; }
};

enum class RawFormat { S16, F32 };

// False with a reason when the file cannot be read or is of another kind.
bool ReadWav(const std::string& path, Audio& out, std::string& error);
bool ReadOgg(const std::string& path, Audio& out, std::string& error);
bool ReadRaw(const std::string& path, RawFormat format, int channels, int rate, Audio& out, std::string& error);

// A mono sound as the game plays it: the same samples on both sides.
Audio AsStereo(const Audio& a);

// The frames from `from` up to `to` seconds.
Audio Cut(const Audio& a, double from, double to);

}  // namespace meter
