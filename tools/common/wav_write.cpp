/*
 * Builds the WAV header in memory and writes it ahead of the sample bytes. Both public writers end
 * in Write; the 16-bit one first lays its samples out low byte first with Put16, so the file does
 * not depend on the machine's byte order.
 */
#include <cstdio>

#include "common/gen.h"

namespace gen {

namespace {

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

bool Write(const std::string& path, int channels, int rate, int bits, const std::uint8_t* data, std::size_t bytes) {
    std::vector<std::uint8_t> h;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    // Counts all that follows this field: 36 more header bytes and the data, so 100 data bytes
    // give 136 in a file of 144.
    Put32(h, static_cast<std::uint32_t>(36 + bytes));
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(h, 16);
    Put16(h, 1);
    Put16(h, static_cast<std::uint16_t>(channels));
    Put32(h, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 Hz in 16-bit stereo has a block of 4 bytes, giving 176400.
    Put32(h, static_cast<std::uint32_t>(rate) * blockAlign);
    Put16(h, static_cast<std::uint16_t>(blockAlign));
    Put16(h, static_cast<std::uint16_t>(bits));
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    Put32(h, static_cast<std::uint32_t>(bytes));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(h.data(), 1, h.size(), f) == h.size();
    ok = std::fwrite(data, 1, bytes, f) == bytes && ok;
    // fclose stands first so that the file is closed even after a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteWav16(const std::string& path, int channels, int rate, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> le;
    le.reserve(samples.size() * 2);
    for (std::int16_t s : samples) Put16(le, static_cast<std::uint16_t>(s));
    return Write(path, channels, rate, 16, le.data(), le.size());
}

bool WriteWav8(const std::string& path, int channels, int rate, const std::vector<std::uint8_t>& samples) {
    return Write(path, channels, rate, 8, samples.data(), samples.size());
}

}  // namespace gen
