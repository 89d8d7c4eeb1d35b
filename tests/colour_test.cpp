// The colour measures behind the art review (tools/review): CIEDE2000 against
// published reference pairs, and the luminance contrast of text guidelines.
#include <gtest/gtest.h>

#include "review/colour.h"

namespace {

using review::Lab;
using review::Rgb;

TEST(Colour, DeltaE2000MatchesReferencePairs) {
    // Pairs and differences from Sharma, Wu and Dalal's test data for the
    // formula; they cover the hue wrap, the grey axis and the blue rotation.
    struct Pair {
        Lab x, y;
        double dE;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0009}, 7.1792},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {50.0, 3.1736, 0.5854}, 1.0},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
        {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(review::DeltaE2000(p.x, p.y), p.dE, 1e-4);
        EXPECT_NEAR(review::DeltaE2000(p.y, p.x), p.dE, 1e-4) << "the difference is symmetric";
    }
}

TEST(Colour, LabOfScreenColours) {
    struct Case {
        Rgb c;
        Lab lab;
    };
    const Case cases[] = {
        {{255, 255, 255}, {100.0, 0.0, 0.0}},
        {{0, 0, 0}, {0.0, 0.0, 0.0}},
        {{255, 0, 0}, {53.24, 80.09, 67.20}},
        {{0, 0, 255}, {32.30, 79.19, -107.86}},
        {{128, 128, 128}, {53.59, 0.0, 0.0}},
    };
    for (const Case& k : cases) {
        const Lab l = review::ToLab(k.c);
        EXPECT_NEAR(l.l, k.lab.l, 0.02);
        EXPECT_NEAR(l.a, k.lab.a, 0.02);
        EXPECT_NEAR(l.b, k.lab.b, 0.02);
    }
}

TEST(Colour, ContrastRatioOfLuminances) {
    EXPECT_NEAR(review::ContrastRatio(review::Luminance({255, 255, 255}), review::Luminance({0, 0, 0})), 21.0, 1e-9);
    EXPECT_NEAR(review::Luminance({255, 0, 0}), 0.2126, 1e-4);
    // Either order, the same ratio; grey 119 on white is the classic 4.5:1 edge.
    const double grey = review::Luminance({119, 119, 119}), white = review::Luminance({255, 255, 255});
    EXPECT_NEAR(review::ContrastRatio(grey, white), 4.48, 0.01);
    EXPECT_DOUBLE_EQ(review::ContrastRatio(grey, white), review::ContrastRatio(white, grey));
}

}  // namespace
