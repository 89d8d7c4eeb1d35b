/*
 * Counts runs per address in buckets that are topped up only when looked at, from the time elapsed
 * since their last use, so no timer is needed.
 */
#include "app/scores/rate_limit.h"

#include <algorithm>

namespace zavok::scores {

namespace {
constexpr std::size_t kPruneAt = 4096, kMostAddresses = 65536;
}  // namespace

// At 10 a minute, an empty bucket holds 2 runs after 12 seconds.
double RateLimit::Refill(const Bucket& b, Clock::time_point now) const {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - b.at).count();
    return std::min(perMinute_, b.runs + minutes * perMinute_);
}

bool RateLimit::Take(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    // Forgetting a full bucket loses nothing: a new one starts full.
    if (buckets_.size() >= kPruneAt)
        std::erase_if(buckets_, [&](const auto& entry) { return Refill(entry.second, now) >= perMinute_; });
    if (buckets_.size() >= kMostAddresses) buckets_.clear();  // a flood from everywhere: start again
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{perMinute_, now});
    Bucket& b = it->second;
    b.runs = Refill(b, now);
    b.at = now;
    if (b.runs < 1.0) return false;
    b.runs -= 1.0;
    return true;
}

}  // namespace zavok::scores
