// The sky that flickers red before the boss, as it reaches the window, with
// and without the player's wish for less flashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "sdl_game.h"

namespace zavok {
namespace {

// How the sky is tinted in the picture on the screen, as the share of its
// blue that is left, from 0 (red) to 1 (plain). The tint keeps red and scales
// green and blue alike, so blue against red tells it; the band under the
// HUD and over the rocks shows every column of the sky picture whatever the
// scrolling, so what a sprite adds is all that moves the figure.
double SkyBlueShare(const std::vector<std::uint8_t>& rgba) {
    double red = 0, blue = 0;
    for (int y = 30; y < 210; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::size_t i = static_cast<std::size_t>((y * 320 + x) * 4);
            red += rgba[i];
            blue += rgba[i + 2];
        }
    return blue / red;
}

struct Watched {
    std::vector<double> share;         // SkyBlueShare, one a frame
    std::vector<std::uint64_t> state;  // the game's state hash, one a frame
};

// One game with a fixed seed through the frames around the flicker.
Watched WatchTheFlicker(bool reduceFlashing) {
    GameOptions options{0, 7};
    options.reduceFlashing = reduceFlashing;
    SdlGame s("dummy", options);
    Watched w;
    EXPECT_TRUE(s.ok) << s.pf->Error();
    if (!s.ok) return w;
    s.ToLevel();
    // Straight on to just before the flicker: the timetable's waves before it
    // are not needed to see it.
    s.g->run.levelFrame = 7290;
    std::vector<std::uint8_t> screen;
    while (s.g->run.levelFrame < 7520) {
        EXPECT_TRUE(s.Step());
        EXPECT_TRUE(s.pf->ReadScreen(screen));
        w.share.push_back(SkyBlueShare(screen));
        w.state.push_back(s.g->StateHash());
    }
    return w;
}

TEST(SdlFlashing, LessFlashingShowsOneSteadySkyAndPlaysTheSameGame) {
    const Watched flicker = WatchTheFlicker(false);
    const Watched steady = WatchTheFlicker(true);
    ASSERT_EQ(flicker.share.size(), 230u);
    ASSERT_EQ(steady.share.size(), 230u);
    EXPECT_EQ(flicker.state, steady.state) << "the game must not notice what the window shows";

    // The scenery pass of frame i saw levelFrame 7290 + i and drew the tint
    // picked one frame earlier: the plain sky up to 7300, the flicker from
    // 7301 to 7500, red from 7501.
    const auto shown = [](const Watched& w, int from, int to) {
        return std::vector<double>(w.share.begin() + (from - 7290), w.share.begin() + (to - 7290) + 1);
    };
    // Each as a part of the plain sky's blue.
    const auto part = [&](const Watched& w, int from, int to) {
        const std::vector<double> plain = shown(w, 7290, 7300);
        const double mean = std::accumulate(plain.begin(), plain.end(), 0.0) / static_cast<double>(plain.size());
        std::vector<double> v = shown(w, from, to);
        for (double& x : v) x /= mean;
        return v;
    };
    for (const Watched* w : {&flicker, &steady}) {
        for (double v : part(*w, 7290, 7300)) EXPECT_NEAR(v, 1.0, 0.05);
        for (double v : part(*w, 7501, 7519)) EXPECT_NEAR(v, 0.0, 0.05);
    }
    // Without the option the sky jumps between its three shades ...
    const std::vector<double> jumping = part(flicker, 7301, 7500);
    const auto [low, high] = std::minmax_element(jumping.begin(), jumping.end());
    EXPECT_GT(*high - *low, 0.5);
    int jumps = 0;
    for (std::size_t i = 1; i < jumping.size(); ++i) jumps += std::abs(jumping[i] - jumping[i - 1]) > 0.1;
    EXPECT_GT(jumps, 60) << "in 200 frames";
    // ... and with it the whole flicker is one shade of its own, the middle one.
    for (double v : part(steady, 7301, 7500)) EXPECT_NEAR(v, 150.0 / 255.0, 0.05);
}

}  // namespace
}  // namespace zavok
