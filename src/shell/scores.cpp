// The best-score file "Scores.dat": one signed 32-bit little-endian integer
// in the working directory.
#include <cstdio>
#include <vector>

#include "shell/game.h"
#include "shell/scores.h"

namespace zavok {

namespace {
constexpr const char* kScoreFile = "Scores.dat";
}

std::int32_t Game::ReadBestScore() {
    std::vector<std::uint8_t> bytes;
    // A missing or unreadable file counts as an empty one.
    if (!pf.ReadFile(kScoreFile, bytes)) return 0;
    return ParseBestScore(bytes);
}

std::int32_t ParseBestScore(std::span<const std::uint8_t> bytes) {
    // A short file lacks its high-order bytes; bytes past the fourth are ignored.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

void Game::SettleBestScore() {
    bestScore = ReadBestScore();
    if (score > bestScore) {
        const auto u = static_cast<std::uint32_t>(score);
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                       static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
        // A failed write leaves the old file whole; the game goes on to GAME OVER.
        if (!pf.WriteFileReplacing(kScoreFile, bytes))
            std::fprintf(stderr, "zavok: could not save the best score to %s\n", kScoreFile);
    }
    bestScore = ReadBestScore();
}

}  // namespace zavok
