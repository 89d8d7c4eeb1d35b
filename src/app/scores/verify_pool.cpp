/*
 * Check queues a task and sleeps on its future until a thread in Work has run it, so each waiting
 * caller holds one place at most. The queue and the stop flag are shared under one mutex.
 */
#include "app/scores/verify_pool.h"

#include <algorithm>

namespace zavok::scores {

VerifyPool::VerifyPool(std::size_t workers, std::size_t queueLimit, RunLimits limits)
    : limits_(limits), queueLimit_(queueLimit) {
    for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) threads_.emplace_back([this] { Work(); });
}

VerifyPool::~VerifyPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

std::optional<RunVerdict> VerifyPool::Check(std::string_view text) {
    std::future<RunVerdict> verdict;
    {
        const std::lock_guard lock(mutex_);
        if (queue_.size() >= queueLimit_ || stopping_) return std::nullopt;
        // The task holds only a view of the text, which stays good because Check does not return
        // before the verdict is in.
        std::packaged_task<RunVerdict()> task([this, text] { return CheckRun(text, limits_); });
        verdict = task.get_future();
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return verdict.get();
}

void VerifyPool::Work() {
    for (;;) {
        std::packaged_task<RunVerdict()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run with the mutex released, so other workers can take tasks meanwhile; an exception
        // lands in the future.
        task();
    }
}

}  // namespace zavok::scores
