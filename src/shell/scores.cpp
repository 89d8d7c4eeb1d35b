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

namespace {

// After a record this is the new score, or a higher one that another game
// in the same folder saved meanwhile.
Settlement ReadBack(BestScoreStore& store, std::int32_t best, std::string message) {
    const ScoreReading again = store.Read();
    if (again.kind == ScoreReading::Found) best = again.value;
    return {best, std::move(message)};
}

}  // namespace

Settlement SaveRecord(BestScoreStore& store, std::int32_t score, std::int32_t old) {
    // A failed save leaves the old file whole; the game goes on all the same.
    const ScoreSaving saved = store.Offer(score);
    std::string message;
    if (saved.failed) message = "could not save the best score to " + store.Name() + ": " + saved.why;
    return ReadBack(store, old, std::move(message));
}

Settlement FirstLook(BestScoreStore& store, bool& readable) {
    const ScoreReading first = store.Read();
    readable = first.kind != ScoreReading::Unreadable;
    // Somebody's record may be in there: it is neither counted nor
    // replaced. This game shows 0 and leaves the file as it is.
    if (!readable) return {0, "cannot read the best score in " + store.Name() + ": " + first.why + "; it is left as it is"};
    return {first.value, {}};
}

Settlement SettleNow(BestScoreStore& store, std::int32_t score) {
    bool readable = false;
    const Settlement first = FirstLook(store, readable);
    if (!readable) return first;
    if (score > first.best) return SaveRecord(store, score, first.best);
    return ReadBack(store, first.best, {});
}

std::int32_t BestScoreStore::Settle(std::int32_t score) {
    const Settlement s = SettleNow(*this, score);
    if (!s.message.empty()) std::fprintf(stderr, "zavok: %s\n", s.message.c_str());
    return s.best;
}

void Game::SettleBestScore() { run.bestScore = StoreOf(*this).Settle(run.score); }

void Game::CatchUpBestScore() {
    if (const std::optional<std::int32_t> best = StoreOf(*this).Settled()) run.bestScore = *best;
}

}  // namespace zavok
