// The game's own sine and cosine of whole degrees against the C library of
// the desktop, over every angle the game can pass.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "enemies/degrees.h"

namespace zavok {
namespace {

std::uint64_t Bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string Literal(double v) {
    char s[40];
    std::snprintf(s, sizeof s, "%a", v);
    return s;
}

// The angle in radians as the game used to compute it before it had a table.
// Kept out of the compiler's sight, so the C library is called at run time
// (a compiler may fold sin of a constant with its own, differently rounded
// arithmetic).
double Radians(int degrees) {
    volatile double r = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    return r;
}

// Every whole degree from 0 to 360: the boss's directions are 0..359 and its
// bullets fly at multiples of 45 up to 360.
TEST(Degrees, EveryWholeDegreeIsTheCLibrarysValue) {
    for (int d = 0; d <= 360; ++d) {
        const double s = std::sin(Radians(d));
        const double c = std::cos(Radians(d));
        EXPECT_EQ(Bits(SinDegrees(d)), Bits(s)) << "sin " << d << " should be " << Literal(s);
        EXPECT_EQ(Bits(CosDegrees(d)), Bits(c)) << "cos " << d << " should be " << Literal(c);
    }
}

// 360 is not 0: pi as a double is not quite pi, so the sine of a whole turn
// is a tiny negative number, and the bullet fired at 360 keeps it.
TEST(Degrees, AWholeTurnIsNotZero) {
    EXPECT_EQ(SinDegrees(0), 0.0);
    EXPECT_LT(SinDegrees(360), 0.0);
    EXPECT_GT(SinDegrees(360), -1e-15);
    EXPECT_EQ(CosDegrees(360), 1.0);
}

// Angles outside 0..360 lose their whole turns, and never read outside the
// table.
TEST(Degrees, OutsideOneTurnWholeTurnsAreDropped) {
    const struct {
        int angle, same;
    } cases[] = {{-90, 270}, {-360, 0}, {361, 1}, {720, 0}, {-1, 359}, {INT_MAX, INT_MAX % 360},
                 {INT_MIN, INT_MIN % 360 + 360}};
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(SinDegrees(c.angle)), Bits(SinDegrees(c.same))) << c.angle;
        EXPECT_EQ(Bits(CosDegrees(c.angle)), Bits(CosDegrees(c.same))) << c.angle;
    }
}

}  // namespace
}  // namespace zavok
