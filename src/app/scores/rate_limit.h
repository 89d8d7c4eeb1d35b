// How many runs one address may send: a bucket of `perMinute` runs that
// fills again at that pace. The addresses seen are forgotten once their
// bucket is full again, so the memory stays bounded by the busy ones.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zavok::scores {

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimit(double perMinute) : perMinute_(perMinute) {}

    // Takes one run from the address's bucket: false when it is empty.
    bool Take(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double runs = 0;  // left
        Clock::time_point at;
    };
    double Refill(const Bucket& b, Clock::time_point now) const;

    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace zavok::scores
