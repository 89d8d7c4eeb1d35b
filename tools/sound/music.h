// Music from text scores (assets-src/sound/*.score): rendered as a seamless
// stereo loop at 44 100 Hz and written as Ogg Vorbis.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "levels.h"

namespace sound {

struct Song {
    int rate = 44100;
    std::vector<float> left, right;  // one loop, exactly bars x 16 x step frames
    double quality = -0.1;           // Vorbis VBR quality
    double lowpassKhz = 0.0;         // the encoder's low-pass; 0: its own for the quality
    std::string file;                // output name
};

// Reads and renders a score, mastered to the loudness of the levels table;
// exits with a message on a malformed score.
Song RenderScore(const std::string& scorePath, const Levels& levels);

// Encodes the loop as Ogg Vorbis with a fixed stream serial, so the bytes are
// the same on every run. Returns false if the file cannot be written.
bool WriteOgg(const std::string& path, const Song& song, std::uint32_t serial);

}  // namespace sound
