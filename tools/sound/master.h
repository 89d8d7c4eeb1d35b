// Mastering the music loops: one gain for the whole loop, found so that the
// loop reaches the loudness asked for, and a soft ceiling that rounds off the
// few peaks that would pass it. The same gain everywhere keeps the seam.
#pragma once
#include <vector>

namespace sound {

// The sample as it leaves the ceiling (linear): untouched up to 3 dB below
// it, then bent smoothly so that it never quite reaches it.
double SoftCeiling(double x, double ceiling);

// Left and right of the loop at `rate`, mastered to `lufs` (integrated) under
// `ceilingDb` (dBFS).
void Master(const std::vector<double>& left, const std::vector<double>& right, int rate, double lufs, double ceilingDb,
            std::vector<float>& outLeft, std::vector<float>& outRight);

}  // namespace sound
