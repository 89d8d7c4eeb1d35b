#include "app/sdl/scores_in_background.h"

#include <cstdio>

namespace zavok {

ScoresInBackground::ScoresInBackground(BestScoreStore& store) : store_(store), worker_([this] { Work(); }) {}

ScoresInBackground::~ScoresInBackground() {
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::int32_t ScoresInBackground::Settle(std::int32_t score) {
    // The first look is quick and never waits: it decides what GAME OVER
    // shows first, as the whole settling at once would when the save goes well.
    bool readable = false;
    const Settlement first = FirstLook(store_, readable);
    const std::lock_guard<std::mutex> hold(mutex_);
    ++settling_;
    settled_.reset();
    if (!readable || score <= first.best) {
        if (!first.message.empty()) std::fprintf(stderr, "zavok: %s\n", first.message.c_str());
        return first.best;
    }
    jobs_.push_back({settling_, score, first.best, score});
    wake_.notify_all();
    return score;
}

std::optional<std::int32_t> ScoresInBackground::Settled() {
    const std::lock_guard<std::mutex> hold(mutex_);
    std::optional<std::int32_t> out;
    out.swap(settled_);
    return out;
}

void ScoresInBackground::Drain() {
    std::unique_lock<std::mutex> hold(mutex_);
    idle_.wait(hold, [this] { return jobs_.empty() && !busy_; });
}

void ScoresInBackground::Work() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with nothing left to save
        const Job job = jobs_.front();
        jobs_.pop_front();
        busy_ = true;
        hold.unlock();
        const Settlement s = SaveRecord(store_, job.score, job.old);
        if (!s.message.empty()) std::fprintf(stderr, "zavok: %s\n", s.message.c_str());
        hold.lock();
        busy_ = false;
        // Only the latest GAME OVER hears of it; an older one is gone.
        if (job.settling == settling_ && s.best != job.shown) settled_ = s.best;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace zavok
