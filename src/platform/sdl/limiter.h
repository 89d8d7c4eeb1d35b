// The last guard on the mixed sound before it leaves for the device: a peak
// limiter with a soft knee. Below the threshold it leaves every sample exactly
// as it is; above it, the gain is lowered smoothly, a little ahead of the
// peak that needs it, so that no sample goes past the ceiling, and comes back
// up over a short release. Interleaved stereo floats, full scale 1.0. Free of
// SDL: the mixer's post-mix hook feeds it.
#pragma once
#include <cstddef>
#include <vector>

namespace zavok {

class Limiter {
public:
    static constexpr float kThreshold = 0.630957f;  // -4 dBFS: where the knee begins
    static constexpr float kCeiling = 0.794328f;    // -2 dBFS: no sample goes past this
    static constexpr int kLookahead = 64;           // frames (1.5 ms at 44.1 kHz): the output is this late

    explicit Limiter(int rate);
    void Process(float* stereo, std::size_t frames);

    // The gain a peak of this level is given once the limiter has settled.
    static float GainFor(float peak);

private:
    // Share of the way back to full gain per frame, and the gain needed now,
    // released slowly: in double, as the last steps back are smaller than a
    // float can add near 1.
    double release_;
    double held_ = 1.0;
    std::size_t at_ = 0;            // position in the rings
    std::vector<float> delayed_;    // the last kLookahead + 1 frames, stereo
    std::vector<float> needed_;     // the held gain of those frames
    std::vector<float> lowest_;     // the lowest held gain over the look-ahead, for each
    int needBelow_ = 0;             // entries of needed_ below 1
    int lowestBelow_ = 0;           // entries of lowest_ below 1
};

}  // namespace zavok
