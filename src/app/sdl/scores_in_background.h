// The best-score file of the program with a window: a record is saved by a
// thread of the program's own, so that no frame waits for the disk or for
// other games saving before it.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/scores.h"

namespace zavok {

// Reads at once (four bytes, never blocking); saves in the background.
// GAME OVER shows at once the best score that the record comes to when it is
// saved as it should be, and the game is told when the save came to another
// (a failed save, a higher record of another game). Whatever is still being
// saved when it goes is saved before the program ends.
class ScoresInBackground : public BestScoreStore {
public:
    explicit ScoresInBackground(BestScoreStore& store);
    ~ScoresInBackground() override;
    ScoresInBackground(const ScoresInBackground&) = delete;
    ScoresInBackground& operator=(const ScoresInBackground&) = delete;

    ScoreReading Read() override { return store_.Read(); }
    ScoreSaving Offer(std::int32_t score) override { return store_.Offer(score); }
    std::string Name() const override { return store_.Name(); }
    std::int32_t Settle(std::int32_t score) override;
    std::optional<std::int32_t> Settled() override;

    // Waits until every record handed over has been saved or has failed.
    void Drain();

private:
    struct Job {
        std::uint64_t settling;  // which Settle asked for it
        std::int32_t score, old, shown;
    };
    void Work();

    BestScoreStore& store_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false, stopping_ = false;
    std::uint64_t settling_ = 0;           // the latest Settle
    std::optional<std::int32_t> settled_;  // its outcome, when it differs from what was shown
    std::thread worker_;  // last: started when the rest is ready
};

}  // namespace zavok
