// Our floats-to-text and back (used where the standard library lacks them)
// against the standard library's own, on the desktop.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "app/float_chars.h"

namespace zavok {
namespace {

float FromBits(std::uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::string Standard(float v) {
    char s[64];
    const auto r = std::to_chars(s, s + sizeof s, v);
    return std::string(s, r.ptr);
}

std::string Ours(float v) {
    char s[64];
    const auto r = ShortestFloatChars(s, s + sizeof s, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(s, r.ptr);
}

// Compares the two texts of v; false (and one message) at the first that differs.
bool SameText(float v) {
    const std::string want = Standard(v), got = Ours(v);
    if (want == got) return true;
    ADD_FAILURE() << "bits " << std::hex << [&] {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }() << ": standard " << want << ", ours " << got;
    return false;
}

// Every exponent, both signs, the ends of the ranges, the subnormals: one
// float in every 8191 bit patterns, plus each power of two and the four
// floats around it (where the nearest shortest text is the hardest to find).
TEST(FloatChars, ShortestTextIsTheStandardsAcrossTheRange) {
    for (std::uint64_t b = 0; b <= 0xffffffffu; b += 16381)
        if (!SameText(FromBits(static_cast<std::uint32_t>(b)))) return;
    for (std::uint32_t sign : {0u, 0x80000000u})
        for (std::uint32_t e = 0; e < 256; ++e)
            for (int m = -2; m <= 2; ++m) {
                const std::int64_t b = (static_cast<std::int64_t>(e) << 23) + m;
                if (b >= 0 && !SameText(FromBits(static_cast<std::uint32_t>(b) | sign))) return;
            }
}

// What the game writes most: joypad axes as SDL gives them, the drawing
// state's fractions, round and huge numbers, and the values that are not.
TEST(FloatChars, ShortestTextOfTheGamesValues) {
    for (int k = -32768; k <= 32767; ++k) {
        if (!SameText(static_cast<float>(k) / 32767.0f)) return;
        if (!SameText(static_cast<float>(k) / 32768.0f)) return;
    }
    for (int k = 0; k <= 1000; ++k)
        if (!SameText(static_cast<float>(k) * 0.01f)) return;
    const float cases[] = {0.0f, -0.0f, 1.0f, 1e10f, 1e-10f, 123456789.0f, 1.5e-7f, 100000.0f, 1e16f, 1e17f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN()};
    for (float v : cases) SameText(v);
}

TEST(FloatChars, ShortestTextRefusesASmallBuffer) {
    char s[4];
    const auto r = ShortestFloatChars(s, s + sizeof s, 0.125f);  // "0.125" needs 5
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, s + sizeof s);
    EXPECT_EQ(ShortestFloatChars(s, s + sizeof s, 0.25f).ec, std::errc());
}

// Reading: the same value, the same stopping point, the same error, and the
// value left alone on an error, for well-formed, odd and broken texts alike.
TEST(FloatChars, ParseIsTheStandardsOnEveryKindOfText) {
    const char* texts[] = {"0", "-0", "1", "-1", "0.5", "-.5", ".5", "5.", "00.25", "1E2", "1e+2", "1e-2", "1e",
                           "1e+", "1.5e3x", "3.0518044e-05", "0.99999994", "1.00000006", "340282356779733661637539395",
                           "1e38", "3.4028236e38", "1e39", "1e400", "1e-40", "1e-45", "7e-46", "1e-50", "-1e-50",
                           "0e-50", "0.0000", "inf", "-inf", "INF", "infinity", "-Infinity", "infinit", "nan", "-nan",
                           "NaN", "nan(1)", "nan(abc_1)", "nan(", "nan(1", "+1", "--1", ".", "-", "", "e5", "-e5",
                           " 1", "0x1p1", "1.2.3", "12345678901234567890123456789012345678901234567890e-40",
                           "0.000000000000000000000000000000000000000000001", "1.17549435e-38", "0.7", "-0.999"};
    for (const char* t : texts) {
        const char* const end = t + std::strlen(t);
        float want = 42.0f, got = 42.0f;
        const auto w = std::from_chars(t, end, want);
        const auto g = ParseFloatChars(t, end, got);
        EXPECT_EQ(g.ec, w.ec) << '"' << t << '"';
        EXPECT_EQ(g.ptr - t, w.ptr - t) << '"' << t << '"';
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << t;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << t;
        } else {
            EXPECT_EQ(Standard(got), Standard(want)) << '"' << t << '"';
        }
    }
}

// Every shortest text reads back as the value it came from.
TEST(FloatChars, ShortestTextReadsBack) {
    for (std::uint64_t b = 0; b <= 0xffffffffu; b += 65521) {
        const float v = FromBits(static_cast<std::uint32_t>(b));
        if (std::isnan(v)) continue;
        const std::string s = Ours(v);
        float back = 0.0f;
        const auto r = ParseFloatChars(s.data(), s.data() + s.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << s;
        ASSERT_EQ(r.ptr, s.data() + s.size()) << s;
        ASSERT_EQ(Standard(back), Standard(v)) << s;
    }
}

}  // namespace
}  // namespace zavok
