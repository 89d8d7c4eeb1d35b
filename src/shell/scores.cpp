// Settling the best score at GAME OVER, against whichever store the game was
// given: "Scores.dat" in the working directory unless told otherwise.
#include <cstdio>

#include "shell/game.h"
#include "shell/scores.h"

namespace zavok {

namespace {

BestScoreStore& StoreOf(const Game& g) {
    return g.options.bestScores ? *g.options.bestScores : WorkingDirectoryScores();
}

}  // namespace

std::int32_t ParseBestScore(std::span<const std::uint8_t> bytes) {
    // A short file lacks its high-order bytes; bytes past the fourth are ignored.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

BestScoreStore& WorkingDirectoryScores() {
    static ScoreFile here(".");
    return here;
}

ScoreSaving ScoreMemory::Offer(std::int32_t score) {
    if (score <= best_) return {};
    best_ = score;
    return {false, true, {}};
}

std::int32_t Game::ReadBestScore() {
    const ScoreReading r = StoreOf(*this).Read();
    return r.kind == ScoreReading::Found ? r.value : 0;
}

void Game::SettleBestScore() {
    BestScoreStore& store = StoreOf(*this);
    const ScoreReading first = store.Read();
    if (first.kind == ScoreReading::Unreadable) {
        // Somebody's record may be in there: it is neither counted nor
        // replaced. This game shows 0 and leaves the file as it is.
        run.bestScore = 0;
        std::fprintf(stderr, "zavok: cannot read the best score in %s: %s; it is left as it is\n",
                     store.Name().c_str(), first.why.c_str());
        return;
    }
    run.bestScore = first.value;
    if (run.score > run.bestScore) {
        // A failed save leaves the old file whole; the game goes on to GAME OVER.
        const ScoreSaving saved = store.Offer(run.score);
        if (saved.failed)
            std::fprintf(stderr, "zavok: could not save the best score to %s: %s\n", store.Name().c_str(),
                         saved.why.c_str());
    }
    // Read back: after a record this is the new score, or a higher one that
    // another game in the same folder saved meanwhile.
    const ScoreReading again = store.Read();
    if (again.kind == ScoreReading::Found) run.bestScore = again.value;
}

}  // namespace zavok
