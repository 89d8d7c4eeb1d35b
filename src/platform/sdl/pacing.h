// Frame pacing on the monotonic clock, kept free of SDL so that it can be
// exercised with made-up times. All times are nanoseconds.
#pragma once
#include <cstdint>

namespace zavok {

constexpr std::int64_t kSecondNs = 1'000'000'000;
constexpr std::int64_t kFramesPerSecond = 60;

// Start of slot k of a 60 Hz schedule that began at `start` (rounded up, so
// the slot never begins before its exact time).
constexpr std::int64_t SlotTime(std::int64_t start, std::int64_t k) {
    return start + (k * kSecondNs + kFramesPerSecond - 1) / kFramesPerSecond;
}

// The flip's schedule: slots of 1/60 s counted from when the display opened.
// Deadlines are absolute, so sleeping late once does not shift later frames.
class FrameSchedule {
public:
    void Restart(std::int64_t now) {
        start_ = now;
        slot_ = 0;
    }
    std::int64_t Start() const { return start_; }
    // The time to sleep until before presenting the next frame. When the
    // schedule is behind `now`, or more than a second ahead of it, it starts
    // again from `now` and the frame goes out at once.
    std::int64_t Next(std::int64_t now) {
        const std::int64_t deadline = SlotTime(start_, slot_ + 1);
        if (deadline < now || deadline - now > kSecondNs) {
            Restart(now);
            return now;
        }
        ++slot_;
        return deadline;
    }

private:
    std::int64_t start_ = 0;
    std::int64_t slot_ = 0;
};

// The 60 Hz frame timer: a wait returns once at least one tick has come since
// the previous wait; any number of ticks that came meanwhile count as one.
class FrameTicker {
public:
    explicit FrameTicker(std::int64_t start = 0) : start_(start) {}
    // Ticking in step with a flip schedule that starts at `start`, the
    // first tick already come: a wait right after a flip that slept to its
    // slot returns at once, so a frame sleeps once, not twice.
    static FrameTicker InStepWith(std::int64_t start) { return FrameTicker(start - SlotTime(0, 1)); }
    std::int64_t Tick(std::int64_t now) const {
        return now <= start_ ? 0 : (now - start_) * kFramesPerSecond / kSecondNs;
    }
    // When the wait that begins at `now` may return (at or before `now`: at once).
    std::int64_t WaitUntil(std::int64_t now) const {
        return Tick(now) > lastTick_ ? now : SlotTime(start_, lastTick_ + 1);
    }
    // The wait returned at `now`: every tick up to now is used up.
    void Returned(std::int64_t now) { lastTick_ = Tick(now); }

private:
    std::int64_t start_;
    std::int64_t lastTick_ = 0;
};

}  // namespace zavok
