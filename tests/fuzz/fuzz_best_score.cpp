// libFuzzer target: the best-score file.
//
// The whole input is the file. The score of the game that ends is taken
// from the input's last four bytes when it has eight or more, else 0.
// Checked:
//   - the file reads as the little-endian value of its first four bytes, the
//     missing high-order bytes of a short file being zero;
//   - settling the best score at GAME OVER writes exactly 4 bytes, and only
//     for a strictly greater score; the best score shown is then the greater
//     of the two, read back from the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "shell/scores.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "best score: %s\n", what);
    std::abort();
}

// The file lives in memory: nothing touches the disk.
class MemoryFilePlatform : public zavok::HeadlessPlatform {
public:
    std::vector<std::uint8_t> file;
    int writes = 0;
    bool ReadFile(const std::string&, std::vector<std::uint8_t>& out) override {
        out = file;
        return true;
    }
    bool WriteFileReplacing(const std::string&, std::span<const std::uint8_t> bytes) override {
        ++writes;
        file.assign(bytes.begin(), bytes.end());
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::int32_t stored = zavok::ParseBestScore(bytes);

    std::uint32_t want = 0;
    for (std::size_t i = 0; i < 4; ++i) want |= static_cast<std::uint32_t>(i < size ? data[i] : 0) << (8 * i);
    if (static_cast<std::uint32_t>(stored) != want) Broken("the value is not the little-endian first four bytes");

    MemoryFilePlatform pf;
    pf.file.assign(bytes.begin(), bytes.end());
    zavok::Game g(pf);
    if (g.ReadBestScore() != stored) Broken("the game reads the file otherwise");

    std::uint32_t score = 0;
    if (size >= 8)
        for (std::size_t i = 0; i < 4; ++i) score |= static_cast<std::uint32_t>(data[size - 4 + i]) << (8 * i);
    g.score = static_cast<std::int32_t>(score);
    g.SettleBestScore();
    const bool record = g.score > stored;
    if (pf.writes != (record ? 1 : 0)) Broken("written without a record, or a record not written");
    if (record && pf.file.size() != 4) Broken("a record that is not exactly 4 bytes");
    if (!record && pf.file != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) Broken("the file changed");
    if (g.bestScore != (record ? g.score : stored)) Broken("the best score shown is not the greater one");
    return 0;
}
