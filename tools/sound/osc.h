// Oscillators shared by the effects and the music. Phases run from 0 to 1;
// dt is the phase step per sample (frequency / rate). The pulse and the saw
// are band-limited with PolyBLEP so high notes do not alias.
#pragma once
#include <cmath>
#include <cstdint>

namespace sound {

constexpr double kPi = 3.14159265358979323846;

// Correction around a step of height 2 at phase 0 (PolyBLEP).
inline double PolyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Pulse of the given duty with its DC removed, so a note fades to true silence.
inline double Pulse(double phase, double dt, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    double t = phase - duty;
    if (t < 0.0) t += 1.0;
    v -= PolyBlep(t, dt);
    return v - (2.0 * duty - 1.0);
}

inline double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

// Triangle starting at zero and rising, so a note begins without a jump.
inline double Triangle(double phase) {
    if (phase < 0.25) return 4.0 * phase;
    if (phase < 0.75) return 2.0 - 4.0 * phase;
    return 4.0 * phase - 4.0;
}

inline double Sine(double phase) { return std::sin(2.0 * kPi * phase); }

// 15-bit linear-feedback shift register, the classic chip noise.
class Lfsr {
public:
    explicit Lfsr(std::uint16_t seed = 0x4A5Bu) : s_(static_cast<std::uint16_t>(seed ? seed & 0x7FFF : 1)) {}
    double Step() {
        const std::uint16_t bit = static_cast<std::uint16_t>((s_ ^ (s_ >> 1)) & 1u);
        s_ = static_cast<std::uint16_t>((s_ >> 1) | (bit << 14));
        return (s_ & 1u) ? 1.0 : -1.0;
    }

private:
    std::uint16_t s_;
};

// Frequency of a semitone offset from A4 = 440 Hz.
inline double SemitoneHz(double semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

}  // namespace sound
