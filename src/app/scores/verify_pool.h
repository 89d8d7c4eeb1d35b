// A fixed number of threads that play runs again, and a bounded queue of
// runs waiting for them: a flood of uploads waits or is turned away, and
// never starts more plays at once than there are workers.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/scores/run_check.h"

namespace zavok::scores {

class VerifyPool {
public:
    VerifyPool(std::size_t workers, std::size_t queueLimit, RunLimits limits);
    ~VerifyPool();  // finishes the runs queued, then stops
    VerifyPool(const VerifyPool&) = delete;
    VerifyPool& operator=(const VerifyPool&) = delete;

    // The verdict on `text`, once a worker has played it; none when the queue
    // is full.
    std::optional<RunVerdict> Check(std::string_view text);

private:
    void Work();

    RunLimits limits_;
    std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<RunVerdict()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zavok::scores
