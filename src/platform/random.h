// The game's one random generator. The engine (splitmix64) and the mapping to
// ranges are our own, so a seed gives the same numbers on every machine and
// with every standard library: replays depend on it.
#pragma once
#include <cstdint>

namespace zavok {

class Random {
public:
    void Seed(std::uint64_t seed) { state_ = seed; }
    std::uint64_t State() const { return state_; }

    std::uint64_t Next64() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform integer from a to b, both included (a <= b).
    int Int(int a, int b) {
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
        // Multiply-shift of 32 random bits: unbiased enough for spans this small,
        // and fixed forever.
        const std::uint64_t r = (Next64() >> 32) * span >> 32;
        return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r));
    }

    // Uniform real from a to b: may equal a, never b.
    float Real(float a, float b) {
        const double u = static_cast<double>(Next64() >> 11) * (1.0 / 9007199254740992.0);
        float v = static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * u);
        if (v >= b) v = PrevFloat(b);
        if (v < a) v = a;
        return v;
    }

private:
    static float PrevFloat(float b);
    std::uint64_t state_ = 1;
};

}  // namespace zavok
