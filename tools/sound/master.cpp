#include "master.h"

#include <cmath>
#include <cstdio>

#include "levels.h"
#include "meter/meter.h"

namespace sound {

namespace {

constexpr double kKneeDb = -3.0;  // where the ceiling starts to bend, below it

std::vector<double> Shaped(const std::vector<double>& left, const std::vector<double>& right, double gain,
                           double ceiling) {
    std::vector<double> s(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        s[2 * i] = SoftCeiling(gain * left[i], ceiling);
        s[2 * i + 1] = SoftCeiling(gain * right[i], ceiling);
    }
    return s;
}

}  // namespace

double SoftCeiling(double x, double ceiling) {
    const double knee = ceiling * FromDb(kKneeDb), a = std::fabs(x);
    if (a <= knee) return x;
    const double room = ceiling - knee;
    return std::copysign(knee + room * std::tanh((a - knee) / room), x);
}

void Master(const std::vector<double>& left, const std::vector<double>& right, int rate, double lufs, double ceilingDb,
            std::vector<float>& outLeft, std::vector<float>& outRight) {
    const double ceiling = FromDb(ceilingDb);
    // The ceiling takes a little loudness off the peaks: a few rounds of
    // measuring bring the gain to the loudness asked for.
    double gain = 1.0;
    std::vector<double> s;
    for (int round = 0; round < 8; ++round) {
        s = Shaped(left, right, gain, ceiling);
        const double found = meter::Integrated(meter::Signal{s, 2, rate});
        if (found <= meter::kSilent || std::fabs(lufs - found) < 0.001) break;
        gain *= FromDb(lufs - found);
    }
    outLeft.resize(left.size());
    outRight.resize(right.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        outLeft[i] = static_cast<float>(s[2 * i]);
        outRight[i] = static_cast<float>(s[2 * i + 1]);
    }
}

}  // namespace sound
