// Shared pieces of the asset generator: a seeded random generator of our own,
// a deterministic PNG writer (IHDR, IDAT, IEND only) and a plain WAV writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// splitmix64: the same numbers on every machine and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Range(double a, double b) { return a + (b - a) * Unit(); }
    int Int(int a, int b) { return a + static_cast<int>((Next() >> 32) * static_cast<std::uint64_t>(b - a + 1) >> 32); }

private:
    std::uint64_t s_;
};

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // 8-bit RGBA, row-major
    Image() = default;
    Image(int width, int height) : w(width), h(height), rgba(static_cast<std::size_t>(width * height * 4), 0) {}
    std::uint8_t* At(int x, int y) { return &rgba[static_cast<std::size_t>((y * w + x) * 4)]; }
    const std::uint8_t* At(int x, int y) const { return &rgba[static_cast<std::size_t>((y * w + x) * 4)]; }
};

// Writes an 8-bit RGBA PNG at compression level 9 with no time or text chunks.
bool WritePng(const std::string& path, const Image& img);
// Reads any PNG into 8-bit RGBA; false when the file is missing or not a PNG.
bool ReadPng(const std::string& path, Image& out);

// Writes a PCM WAV with a plain 44-byte header. Samples are interleaved;
// for 8-bit files they are unsigned (128 = silence), for 16-bit signed.
bool WriteWav16(const std::string& path, int channels, int rate, const std::vector<std::int16_t>& samples);
bool WriteWav8(const std::string& path, int channels, int rate, const std::vector<std::uint8_t>& samples);

}  // namespace gen
