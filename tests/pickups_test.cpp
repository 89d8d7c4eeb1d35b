// The scrolling scenery, explosions, fruit and power-up items, run through the
// game's own passes on the headless platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/picture.h"

namespace zavok {
namespace {

// A position inside a picture, counted from its top left corner. Adding the picture's draw
// position turns it into a screen position.
struct Pixel {
    int x = 0, y = 0;
};

// The first solid pixel of a frame mask, scanning rows top to bottom.
std::optional<Pixel> FirstSolid(const FrameMask& m) {
    // Rows are the outer loop, so the result is the leftmost solid pixel of the highest row that
    // has one, not the leftmost of the whole mask.
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.Solid(x, y)) return Pixel{x, y};
    return std::nullopt;
}

// Places the dragon, a fruit or an item at exact pixels, so that a test settles beforehand whether
// a touch happens. Tests that then call a single pass by hand can rely on nothing else moving in
// between.
class PickupsTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLevel();
    }

    const FrameMask& DragonMask() { return g().assets.dragonStrip->masks[g().dragon.frame]; }

    // Far enough to the upper left that a pickup on the screen does not touch the dragon. This
    // holds while no dragon pass runs, since that pass clamps the position back to the screen.
    void DragonAway() {
        g().dragon.x = -500.0f;
        g().dragon.y = -500.0f;
    }

    // Puts the dragon so that its first solid pixel covers the screen pixel (sx, sy).
    void DragonOnPixel(int sx, int sy) {
        const auto d = FirstSolid(DragonMask());
        ASSERT_TRUE(d.has_value());
        // With the first solid pixel in column 5 and sx 150, the dragon goes to 145, and 145 + 5
        // is 150 again.
        g().dragon.x = static_cast<float>(sx - d->x);
        g().dragon.y = static_cast<float>(sy - d->y);
    }

    // A fruit whose first solid pixel lies on the screen pixel (sx, sy) when its
    // first update makes the touch test (after the first move, 1 left and 3.25 up).
    TFruit* FruitTouching(int frame, int sx, int sy) {
        const auto p = FirstSolid(g().assets.fruit->masks[static_cast<std::size_t>(frame)]);
        // ASSERT_TRUE needs a function that returns void, so a missing pixel is reported with
        // EXPECT_TRUE and the caller gets a null pointer to check.
        EXPECT_TRUE(p.has_value()) << "fruit frame " << frame;
        if (!p) return nullptr;
        // The offsets cancel the first move: for sx 150 and a solid pixel in column 4 the fruit
        // starts at 147 and is tested at 146. The 1 is the drift of score stages 0 and 1; from
        // stage 2 on it is 1.25, and the fruit would end a quarter pixel too far left.
        return TFruit::Create(g().play, static_cast<float>(sx - p->x + 1), static_cast<float>(sy - p->y) + 3.25f, frame);
    }

    // An item whose first solid pixel lies on (sx, sy) in its next update.
    TItem* ItemTouching(int kind, int sx, int sy) {
        const auto p = FirstSolid(g().assets.items->masks[static_cast<std::size_t>(kind)]);
        EXPECT_TRUE(p.has_value()) << "item kind " << kind;
        if (!p) return nullptr;
        // Items move 1 left before the touch test and keep their height, so x alone needs
        // correcting.
        return TItem::Create(g().play, static_cast<float>(sx - p->x + 1), static_cast<float>(sy - p->y), kind);
    }
};

// ======================= scrolling scenery =======================

using SceneryTest = PickupsTest;

TEST_F(SceneryTest, CopiesAreDrawnWhereTheyAreThenMovedAndWrapped) {
    // Positions of the two copies before and after one pass. The sky moves 2 and the rocks 1 per
    // pass, and a copy that lands on -320 or beyond restarts at 320: -318 - 2 gives 320, while
    // -316 - 2 stays at -318. The restart is a fixed place, so -400 also goes to 320 and not to
    // -402 + 640 = 238.
    struct Case {
        const char* what;
        std::int32_t sky[2], rock[2];
        std::int32_t skyAfter[2], rockAfter[2];
    } cases[] = {
        {"sky at -318 and rock at -319 restart at 320", {-318, 2}, {-319, 1}, {320, 0}, {320, 0}},
        {"one step before the wrap", {-316, 4}, {-318, 2}, {-318, 2}, {-319, 1}},
        {"the second copy wraps too", {2, -318}, {1, -319}, {0, 320}, {0, 320}},
        {"far below restarts at 320 exactly, not 640 on", {-400, -81}, {-1000, 5}, {320, -83}, {320, 4}},
        {"an odd sky position wraps from -319", {-319, 1}, {0, 320}, {320, -1}, {-1, 319}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g().scenery.skyX[0] = c.sky[0];
        g().scenery.skyX[1] = c.sky[1];
        g().scenery.rockX[0] = c.rock[0];
        g().scenery.rockX[1] = c.rock[1];
        platform->TakeFrame();
        zavok::SceneryPass(g().play);
        const auto sky = ImageDraws("Sky7.png");
        const auto rocks = ImageDraws("RockLayer4.png");
        ASSERT_EQ(sky.size(), 2u);
        ASSERT_EQ(rocks.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            // The draw shows the place before the move, the stored position the place after it.
            EXPECT_EQ(sky[static_cast<std::size_t>(i)].x, static_cast<float>(c.sky[i]));
            EXPECT_EQ(sky[static_cast<std::size_t>(i)].y, 0.0f);
            EXPECT_EQ(rocks[static_cast<std::size_t>(i)].x, static_cast<float>(c.rock[i]));
            EXPECT_EQ(rocks[static_cast<std::size_t>(i)].y, 0.0f);
            EXPECT_EQ(g().scenery.skyX[i], c.skyAfter[i]);
            EXPECT_EQ(g().scenery.rockX[i], c.rockAfter[i]);
        }
    }
}

TEST_F(SceneryTest, LayersCoverTheScreenWithoutAGapFrameAfterFrame) {
    g().scenery.skyX[0] = 0;
    g().scenery.skyX[1] = 320;
    g().scenery.rockX[0] = 0;
    g().scenery.rockX[1] = 320;
    std::set<float> skySeen;
    // The sky goes through 320 places, from 320 down to -318 in steps of 2, and the rocks through
    // 640, so 700 passes take both layers through a full round with the wrap of either copy.
    for (int frame = 0; frame < 700; ++frame) {
        platform->TakeFrame();
        zavok::SceneryPass(g().play);
        const auto sky = ImageDraws("Sky7.png");
        const auto rocks = ImageDraws("RockLayer4.png");
        ASSERT_EQ(sky.size(), 2u);
        ASSERT_EQ(rocks.size(), 2u);
        // Each layer comes with the lowest place it may be drawn at, one step short of -320: -318
        // for steps of 2, -319 for steps of 1.
        for (const auto& layer : {std::make_pair(sky, -318.0f), std::make_pair(rocks, -319.0f)}) {
            const float a = layer.first[0].x, b = layer.first[1].x;
            ASSERT_GE(std::min(a, b), layer.second) << "frame " << frame;
            ASSERT_LE(std::max(a, b), 320.0f) << "frame " << frame;
            // The wrap must keep the copies exactly 320 apart. With pictures 320 wide, a left copy
            // at -100 ends at 220, where the other begins.
            ASSERT_EQ(std::max(a, b) - std::min(a, b), 320.0f) << "frame " << frame;
            ASSERT_LE(std::min(a, b), 0.0f) << "frame " << frame;
        }
        skySeen.insert(sky[0].x);
    }
    EXPECT_TRUE(skySeen.count(-318.0f));
    EXPECT_FALSE(skySeen.count(-320.0f));
}

TEST_F(SceneryTest, SkyUnderItsTintRocksWhiteBothAlphaBlended) {
    // Leftover blending and colour that the pass has to replace; with the defaults in place a
    // missing set-up call would go unnoticed.
    platform->SetBlend(Blend::Add);
    platform->SetColour(1, 2, 3);
    g().scenery.skyTint[1] = g().scenery.skyTint[2] = 150;
    platform->TakeFrame();
    zavok::SceneryPass(g().play);
    std::vector<std::string> order;
    for (const auto& d : platform->draws)
        if (d.kind == DrawOp::Image) order.emplace_back(d.Name());
    // Later draws cover earlier ones, so both sky copies must come before the rocks.
    EXPECT_EQ(order, (std::vector<std::string>{"Sky7.png", "Sky7.png", "RockLayer4.png", "RockLayer4.png"}));
    for (const auto& d : ImageDraws("Sky7.png")) {
        EXPECT_EQ(d.state.blend, Blend::Alpha);
        EXPECT_EQ(d.frame, 0);
        EXPECT_EQ((std::vector<int>{d.state.r, d.state.g, d.state.b}), (std::vector<int>{255, 150, 150}));
    }
    for (const auto& d : ImageDraws("RockLayer4.png")) {
        EXPECT_EQ(d.state.blend, Blend::Alpha);
        EXPECT_EQ(d.frame, 0);
        EXPECT_EQ(d.state.r + d.state.g + d.state.b, 765);
    }
    // White again, so that the tint does not leak into whatever is drawn next.
    EXPECT_EQ(platform->State().r + platform->State().g + platform->State().b, 765);
}

TEST_F(SceneryTest, FlickerStartsAt7300AndShowsFromTheNextFrameUntilTheBoss) {
    // Gives the green shade of the sky just drawn, after checking that red is full, that blue
    // equals green and that both copies agree. It returns a value, so at() guards against a
    // missing draw in place of a fatal assertion.
    auto drawnGreen = [&] {
        const auto sky = ImageDraws("Sky7.png");
        EXPECT_EQ(sky.size(), 2u);
        EXPECT_EQ(sky.at(0).state.r, 255);
        EXPECT_EQ(sky.at(0).state.g, sky.at(0).state.b);
        EXPECT_EQ(sky.at(0).state.g, sky.at(1).state.g);
        return sky.at(0).state.g;
    };
    g().run.levelFrame = 7299;
    platform->TakeFrame();
    zavok::SceneryPass(g().play);
    EXPECT_EQ(g().scenery.skyTint[1], 255);

    std::set<int> seen, seenLate;
    // The first flicker frame still shows the plain tint, since a pass draws before it picks.
    int previous = 255;
    // Stops at 7499, because from 7500 on the tint is fixed at red, which would count as the shade
    // 0.
    for (int frame = 7300; frame < 7500; ++frame) {
        g().run.levelFrame = frame;
        platform->TakeFrame();
        zavok::SceneryPass(g().play);
        // Drawn with what the previous frame picked: plain sky in the 7300th.
        ASSERT_EQ(drawnGreen(), previous) << "frame " << frame;
        ASSERT_EQ(g().scenery.skyTint[0], 255);
        ASSERT_EQ(g().scenery.skyTint[1], g().scenery.skyTint[2]);
        previous = g().scenery.skyTint[1];
        ASSERT_TRUE(previous == 200 || previous == 150 || previous == 0) << previous;
        seen.insert(previous);
        if (frame > 7400) seenLate.insert(previous);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 150, 200}));
    EXPECT_GT(seenLate.size(), 1u);  // still flickering after 7400
}

// Asked for less flashing, the game draws every frame of the flicker in one
// shade, and picks and keeps the same tints from the same random numbers.
TEST_F(SceneryTest, LessFlashingDrawsTheFlickerInOneShadeAndPicksTheSame) {
    struct Seen {
        std::vector<int> drawn, picked;
        std::uint64_t random = 0;
    };
    const auto watch = [&](bool reduceFlashing) {
        g().options.reduceFlashing = reduceFlashing;
        // Both runs start from the same seed and the same plain tint, so the option is the one
        // difference between them. The tint needs its reset because a run ends in the red phase
        // with 0.
        g().rng.Seed(99);
        g().scenery.skyTint[1] = g().scenery.skyTint[2] = 255;
        Seen seen;
        for (int frame = 7295; frame < 7510; ++frame) {
            g().run.levelFrame = frame;
            platform->TakeFrame();
            zavok::SceneryPass(g().play);
            for (const auto& d : ImageDraws("Sky7.png")) {
                EXPECT_EQ(d.state.r, 255);
                EXPECT_EQ(d.state.g, d.state.b);
            }
            seen.drawn.push_back(ImageDraws("Sky7.png").at(0).state.g);
            seen.picked.push_back(g().scenery.skyTint[1]);
        }
        seen.random = g().rng.State();
        return seen;
    };
    const Seen plain = watch(false);
    const Seen steady = watch(true);
    EXPECT_EQ(steady.picked, plain.picked);
    // An equal end state shows that the option neither skips nor adds a random draw; otherwise
    // whatever is decided by chance later in the level would change with it.
    EXPECT_EQ(steady.random, plain.random);
    // Entries count from frame 7295, so this compares the draw of 7301 with the pick made one
    // frame earlier.
    EXPECT_EQ(plain.drawn[7301 - 7295], plain.picked[7300 - 7295]) << "without it the picks are drawn";
    for (int frame = 7295; frame < 7510; ++frame) {
        // The lag of one frame shifts both borders: 7300 still shows plain 255, 7301 to 7500 show
        // the steady 150, and red appears from 7501.
        const int want = frame <= 7300 ? 255 : frame <= 7500 ? 150 : 0;
        EXPECT_EQ(steady.drawn[static_cast<std::size_t>(frame - 7295)], want) << "frame " << frame;
    }
    EXPECT_EQ(platform->State().g, 255) << "the colour is set back to white";
}

TEST_F(SceneryTest, RedFrom7500WhateverTheFlickerPicked) {
    // Find a frame-7499 pick that is not red, so the 7500th frame shows it.
    int picked = 0;
    // 0 is one of the flicker's shades and looks the same as red, so the pass is repeated until it
    // picks 150 or 200. The limit of fifty keeps a pick stuck at 0 from looping on.
    for (int tries = 0; tries < 50 && picked == 0; ++tries) {
        g().run.levelFrame = 7499;
        zavok::SceneryPass(g().play);
        picked = g().scenery.skyTint[1];
    }
    ASSERT_NE(picked, 0);
    g().run.levelFrame = 7500;
    platform->TakeFrame();
    zavok::SceneryPass(g().play);
    EXPECT_EQ(ImageDraws("Sky7.png").at(0).state.g, picked);
    // Red is set in that same pass, over whatever the flicker picks.
    for (int again = 0; again < 20; ++again) {
        // Repeated because a random pick left standing could be 0 by chance and slip through a
        // single check.
        zavok::SceneryPass(g().play);
        ASSERT_EQ((std::vector<int>{g().scenery.skyTint[0], g().scenery.skyTint[1], g().scenery.skyTint[2]}), (std::vector<int>{255, 0, 0}));
    }
    for (int frame = 7501; frame < 7700; ++frame) {
        g().run.levelFrame = frame;
        platform->TakeFrame();
        zavok::SceneryPass(g().play);
        for (const auto& d : ImageDraws("Sky7.png"))
            ASSERT_EQ((std::vector<int>{d.state.r, d.state.g, d.state.b}), (std::vector<int>{255, 0, 0}))
                << "frame " << frame;
    }
}

TEST_F(SceneryTest, WarpSoundsAt7320And7340Only) {
    std::vector<int> at;
    for (int frame = 7200; frame < 7700; ++frame) {
        g().run.levelFrame = frame;
        platform->TakeFrame();
        zavok::SceneryPass(g().play);
        for (int i = CountSound("warp01.wav"); i > 0; --i) at.push_back(frame);
    }
    EXPECT_EQ(at, (std::vector<int>{7320, 7340}));
}

TEST_F(SceneryTest, NewGameAfterTheBossPhaseDrawsThePlainSky) {
    g().run.levelFrame = 7600;
    zavok::SceneryPass(g().play);
    ASSERT_EQ(g().scenery.skyTint[1], 0);
    StartLevel();
    // The first frame draws the stored tint before a new one is picked, so a red left over from
    // the last game would show here.
    ASSERT_TRUE(Step());
    const auto sky = ImageDraws("Sky7.png");
    ASSERT_EQ(sky.size(), 2u);
    for (const auto& d : sky) EXPECT_EQ(d.state.r + d.state.g + d.state.b, 765);
}

// ======================= explosions =======================

class ExplosionTest : public PickupsTest {
protected:
    // One explosion pass; the (x, frame) of every explosion drawn, in order.
    std::vector<std::pair<float, int>> Pass() {
        platform->TakeFrame();
        TakeInput();
        zavok::ExplosionPass(g().play);
        std::vector<std::pair<float, int>> out;
        for (const auto& d : ImageDraws("Explosion.png")) {
            // Explosions add their light to the picture, and the pass has to hand alpha blending
            // back for whatever is drawn after it.
            EXPECT_EQ(d.state.blend, Blend::Add);
            out.emplace_back(d.x, d.frame);
        }
        EXPECT_EQ(platform->State().blend, Blend::Alpha);
        return out;
    }
    std::int32_t Now() { return static_cast<std::int32_t>(platform->Millis()); }
};

TEST_F(ExplosionTest, PlayOneAfterAnotherOldestFirst) {
    g().lists.explosionClock = Now() - 1000;  // nothing has exploded for a second
    TExplosion::Create(g().play, 10.0f, 20.0f);
    TExplosion::Create(g().play, 50.0f, 60.0f);
    using Draws = std::vector<std::pair<float, int>>;
    // Nine passes per explosion. The older one moves on before it is drawn, so it shows 1 to 9 in
    // passes 1 to 9 and is removed in the pass that shows 9. The newer one waits at 0 and shows 1
    // in pass 10. One clock serves the whole list, and a single explosion advances per pass.
    for (int pass = 1; pass <= 18; ++pass) {
        SCOPED_TRACE(pass);
        const Draws drawn = Pass();
        if (pass <= 9)
            EXPECT_EQ(drawn, (Draws{{10.0f, pass}, {50.0f, 0}}));  // the older one animates, to its last frame
        else
            EXPECT_EQ(drawn, (Draws{{50.0f, pass - 9}}));  // then the newer one
        EXPECT_EQ(g().lists.explosionClock, Now());
        EXPECT_EQ(g().lists.explosionList.Size(), pass < 9 ? 2u : (pass < 18 ? 1u : 0u));
        platform->AdvanceClock(26);
    }
    EXPECT_TRUE(Pass().empty());
}

TEST_F(ExplosionTest, AdvancesOnlyAfterMoreThanTheDelay) {
    // The delay is strict: 25 milliseconds hold the frame, 26 move it. 5000 also move it by one,
    // so lost time is not caught up. Making an explosion leaves the clock alone, which is why one
    // made after a quiet spell shows frame 1 in its first draw.
    struct Case {
        std::int32_t sinceLastAdvance;
        int firstFrame;
    } cases[] = {{0, 0}, {25, 0}, {26, 1}, {5000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinceLastAdvance);
        g().lists.explosionList.Clear();
        const std::int32_t stamp = Now() - c.sinceLastAdvance;
        g().lists.explosionClock = stamp;
        TExplosion::Create(g().play, 0.0f, 0.0f);
        const auto drawn = Pass();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].second, c.firstFrame);
        // Without an advance the stamp stays, so the waiting time adds up over passes. A stamp in
        // each pass would freeze the animation whenever passes come faster than the delay.
        EXPECT_EQ(g().lists.explosionClock, c.firstFrame ? Now() : stamp);
    }
}

TEST_F(ExplosionTest, StaleClockStillShowsFrameZeroBehindAnOlderExplosion) {
    TExplosion* older = TExplosion::Create(g().play, 10.0f, 0.0f);
    // Already under way, so the older explosion takes the advance from 3 to 4.
    older->frame = 3;
    g().lists.explosionClock = Now() - 100;
    TExplosion::Create(g().play, 90.0f, 0.0f);
    using Draws = std::vector<std::pair<float, int>>;
    EXPECT_EQ(Pass(), (Draws{{10.0f, 4}, {90.0f, 0}}));
}

TEST_F(ExplosionTest, InTheLevelLoopOneLastsAboutEighteenFrames) {
    TExplosion::Create(g().play, 123.5f, 77.25f);
    int shown = 0;
    std::vector<int> frames;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(Step());
        for (const auto& d : ImageDraws("Explosion.png"))
            if (d.x == 123.5f && d.y == 77.25f) {
                ++shown;
                frames.push_back(d.frame);
            }
    }
    // Nine advances at about two level frames each give eighteen; one either way allows for where
    // the first advance falls.
    EXPECT_GE(shown, 17);
    EXPECT_LE(shown, 19);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), 9);
    // The explosion leaves in the pass that draws its last frame, so that frame is seen once.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 9), 1);
}

// ======================= fruit =======================

using FruitTest = PickupsTest;

TEST_F(FruitTest, RisesTwentyTwoUpdatesThenFallsDriftingLeft) {
    DragonAway();
    TFruit::Create(g().play, 200.0f, 150.0f, 2);
    std::vector<float> xs, ys;
    for (int i = 0; i < 40; ++i) {
        platform->TakeFrame();
        zavok::FruitPass(g().play);
        const auto drawn = ImageDraws("Fruit_Strip2.png");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].frame, 2);
        EXPECT_EQ(drawn[0].state.scaleX, 0.75f);
        EXPECT_EQ(drawn[0].state.scaleY, 0.75f);
        EXPECT_EQ(platform->State().scaleX, 1.0f);
        EXPECT_EQ(platform->State().scaleY, 1.0f);
        xs.push_back(drawn[0].x);
        ys.push_back(drawn[0].y);
    }
    // Shown where the enemy was in its first update; ys[k] is after k moves.
    EXPECT_EQ(xs[0], 200.0f);
    EXPECT_EQ(ys[0], 150.0f);
    for (int k = 1; k <= 22; ++k) EXPECT_LT(ys[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(k - 1)]) << k;
    for (int k = 23; k < 40; ++k) EXPECT_GT(ys[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(k - 1)]) << k;
    // The climb starts with 3.25 and loses 0.15 per update: 3.25 + 3.10 + ... + 0.10 over 22 moves
    // is 71.5 - 34.65 = 36.85. The 23rd move already goes 0.05 down.
    EXPECT_NEAR(150.0f - ys[22], 36.85f, 0.01f);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(xs[static_cast<std::size_t>(k)], 200.0f - static_cast<float>(k));
}

TEST_F(FruitTest, LeavesWhenItsTopReachesTheBottom) {
    DragonAway();
    // The height after the move decides: 243.25 - 3.25 is 240 and the fruit is gone, 243.2 ends at
    // 239.95 and it stays.
    struct Case {
        float y;
        bool gone;
    } cases[] = {{243.25f, true}, {243.2f, false}, {400.0f, true}, {100.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        g().lists.fruitList.Clear();
        TFruit::Create(g().play, 100.0f, c.y, 0);
        zavok::FruitPass(g().play);
        EXPECT_EQ(g().lists.fruitList.Empty(), c.gone);
    }
}

TEST_F(FruitTest, DriftFollowsTheScoreStageAtEachUpdate) {
    DragonAway();
    struct Case {
        std::uint8_t stage;
        float drift;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.25f}, {3, 1.25f}, {4, 1.25f}};
    for (const auto& c : cases) {
        g().lists.fruitList.Clear();
        g().dragon.scoreStage = c.stage;
        TFruit* f = TFruit::Create(g().play, 100.0f, 100.0f, 1);
        zavok::FruitPass(g().play);
        EXPECT_EQ(f->x, 100.0f - c.drift) << int(c.stage);
    }
    // A fruit in flight speeds up from the update after the stage changes.
    g().lists.fruitList.Clear();
    g().dragon.scoreStage = 1;
    TFruit* f = TFruit::Create(g().play, 100.0f, 100.0f, 1);
    for (int i = 0; i < 3; ++i) zavok::FruitPass(g().play);
    // The drift is looked up in each update and not kept from the fruit's creation: three moves of
    // 1 reach 97, then two of 1.25 give 95.75 and 94.5. Quarters are exact in a float, so plain
    // equality works.
    EXPECT_EQ(f->x, 97.0f);
    g().dragon.scoreStage = 2;
    zavok::FruitPass(g().play);
    EXPECT_EQ(f->x, 95.75f);
    zavok::FruitPass(g().play);
    EXPECT_EQ(f->x, 94.5f);
}

TEST_F(FruitTest, CollectingChangesTheScoreWithASound) {
    // Frame 4 costs 200 points, the other frames listed here earn 100. The score has no floor at
    // 0, as 0 becomes -200, and 99900 goes on to 100000.
    struct Case {
        int frame;
        std::int32_t before, after;
    } cases[] = {{4, 100, -100}, {4, 0, -200}, {0, 0, 100}, {3, -50, 50}, {7, 1000, 1100}, {6, 99900, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        g().lists.fruitList.Clear();
        DragonOnPixel(150, 100);
        ASSERT_NE(FruitTouching(c.frame, 150, 100), nullptr);
        g().run.score = c.before;
        platform->TakeFrame();
        zavok::FruitPass(g().play);
        EXPECT_EQ(g().run.score, c.after);
        EXPECT_TRUE(g().lists.fruitList.Empty());
        EXPECT_EQ(CountSound("Fruit_snd3.wav"), 1);
    }
    // Out of the dragon's reach nothing happens.
    g().lists.fruitList.Clear();
    DragonAway();
    TFruit::Create(g().play, 150.0f, 100.0f, 4);
    g().run.score = 10;
    platform->TakeFrame();
    zavok::FruitPass(g().play);
    EXPECT_EQ(g().run.score, 10);
    EXPECT_EQ(g().lists.fruitList.Size(), 1u);
    EXPECT_EQ(CountSound("Fruit_snd3.wav"), 0);
}

TEST_F(FruitTest, TouchAreaIsTheFullSizePictureNotTheDrawnOne) {
    const FrameMask& dragon = DragonMask();
    ASSERT_GT(dragon.w, 0);
    // A dragon pixel on its leftmost solid column and one on its top solid row.
    Pixel left{}, top{};
    // solidX0 and solidY0 are the first solid column and row; solidX1 and solidY1 lie one past the
    // last.
    for (int y = dragon.solidY0; y < dragon.solidY1; ++y)
        if (dragon.Solid(dragon.solidX0, y)) { left = {dragon.solidX0, y}; break; }
    for (int x = dragon.solidX0; x < dragon.solidX1; ++x)
        if (dragon.Solid(x, dragon.solidY0)) { top = {x, dragon.solidY0}; break; }

    int cases = 0;
    for (int frame = 0; frame < 8; ++frame) {
        const FrameMask& m = g().assets.fruit->masks[static_cast<std::size_t>(frame)];
        // The fruit's solid pixels outside the drawn 24 x 24 square: rightmost and lowest.
        std::optional<Pixel> right, below;
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x)
                if (m.Solid(x, y)) {
                    // Pixels from column or row 24 on belong to the full-size mask but lie outside
                    // the drawn square; 24 is three quarters of 32.
                    if (x >= 24 && (!right || x > right->x)) right = Pixel{x, y};
                    if (y >= 24 && (!below || y > below->y)) below = Pixel{x, y};
                }
        // The fruit's rightmost pixel meets the dragon's leftmost one, and its lowest pixel meets
        // the dragon's top one, so the dragon touches from outside the drawn square.
        for (const auto& [fruitPx, dragonPx, horizontal] :
             {std::make_tuple(right, left, true), std::make_tuple(below, top, false)}) {
            if (!fruitPx) continue;
            ++cases;
            SCOPED_TRACE(::testing::Message() << "frame " << frame << (horizontal ? " right" : " below"));
            g().lists.fruitList.Clear();
            TFruit::Create(g().play, 151.0f, 103.25f, frame);  // tested at (150, 100)
            // Lays the two pixels on each other: fruit column 28 and dragon column 3 give 150 + 28
            // - 3 = 175, and both pixels are at screen column 178.
            g().dragon.x = static_cast<float>(150 + fruitPx->x - dragonPx.x);
            g().dragon.y = static_cast<float>(100 + fruitPx->y - dragonPx.y);
            // The dragon's body lies wholly right of (below) the drawn square.
            if (horizontal)
                ASSERT_GE(static_cast<int>(g().dragon.x) + dragon.solidX0, 150 + 24);
            else
                ASSERT_GE(static_cast<int>(g().dragon.y) + dragon.solidY0, 100 + 24);
            g().run.score = 0;
            zavok::FruitPass(g().play);
            EXPECT_EQ(g().run.score, frame == 4 ? -200 : 100);
            EXPECT_TRUE(g().lists.fruitList.Empty());

            // Just past the fruit's solid pixels it is no longer caught.
            g().lists.fruitList.Clear();
            // The first fruit was collected, so a new one is needed. The dragon's first solid
            // column now goes to solidX1 and the other axis stays as it was: with fruit columns
            // solid up to 29, the two end up side by side at 179 and 180.
            TFruit::Create(g().play, 151.0f, 103.25f, frame);
            if (horizontal)
                g().dragon.x = static_cast<float>(150 + m.solidX1 - dragon.solidX0);
            else
                g().dragon.y = static_cast<float>(100 + m.solidY1 - dragon.solidY0);
            zavok::FruitPass(g().play);
            EXPECT_EQ(g().lists.fruitList.Size(), 1u);
        }
    }
    ASSERT_GT(cases, 0) << "no fruit reaches beyond its drawn 24 x 24 square";
}

TEST_F(FruitTest, TwoFruitsTouchedInOneFrameAreBothCollected) {
    DragonOnPixel(200, 120);
    FruitTouching(0, 200, 120);
    FruitTouching(4, 200, 120);
    g().run.score = 0;
    platform->TakeFrame();
    zavok::FruitPass(g().play);
    EXPECT_EQ(g().run.score, 100 - 200);
    EXPECT_EQ(CountSound("Fruit_snd3.wav"), 2);
    EXPECT_TRUE(g().lists.fruitList.Empty());
    // Both are still drawn in the pass that removes them, and removing the first does not make the
    // walk miss the second.
    EXPECT_EQ(ImageDraws("Fruit_Strip2.png").size(), 2u);
}

// ======================= power-up items =======================

using ItemTest = PickupsTest;

TEST_F(ItemTest, CrossesTheScreenAndIsLostAtTheLeftEdge) {
    DragonAway();
    TItem::Create(g().play, 380.0f, 100.0f, 1);
    std::vector<float> xs;
    int updates = 0;
    while (!g().lists.itemList.Empty() && updates < 1000) {
        platform->TakeFrame();
        zavok::ItemPass(g().play);
        ++updates;
        for (const auto& d : ImageDraws("items.png")) {
            xs.push_back(d.x);
            EXPECT_EQ(d.y, 100.0f);
            EXPECT_EQ(d.frame, 1);
        }
        EXPECT_EQ(CountSound("ItemSound.wav"), 0);
    }
    // An item moves first and is then drawn, so its first draw is at 379, and update 380 draws it
    // at 0 and removes it. A fruit, in contrast, is drawn before its first move.
    EXPECT_EQ(updates, 380);
    ASSERT_EQ(xs.size(), 380u);
    EXPECT_EQ(xs.front(), 379.0f);
    EXPECT_EQ(xs.back(), 0.0f);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 0.0f), 1);
    EXPECT_EQ(g().dragon.weapon, WeaponSingle);
}

TEST_F(ItemTest, EachItemFlickersInItsOwnColours) {
    DragonAway();
    // Blending, transparency and colour left over from elsewhere, which the pass has to replace
    // for its own draws.
    platform->SetBlend(Blend::Add);
    platform->SetAlpha(0.3f);
    platform->SetColour(1, 2, 3);
    TItem* a = TItem::Create(g().play, 300.0f, 40.0f, 0);
    TItem* b = TItem::Create(g().play, 300.0f, 150.0f, 2);
    int differentFromOther = 0, changedSinceLast = 0, greenNotBlue = 0;
    std::pair<int, int> lastA{-1, -1};
    for (int i = 0; i < 40; ++i) {
        platform->TakeFrame();
        zavok::ItemPass(g().play);
        const auto drawn = ImageDraws("items.png");
        ASSERT_EQ(drawn.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const TItem& it = k == 0 ? *a : *b;
            const DrawState& s = drawn[k].state;
            EXPECT_EQ(drawn[k].frame, it.kind);
            EXPECT_EQ(s.blend, Blend::Alpha);
            EXPECT_EQ(s.alpha, 1.0f);
            EXPECT_EQ(s.r, 255);
            EXPECT_EQ(it.tintRed, 255);
            EXPECT_EQ(s.g, it.tintGreen);
            EXPECT_EQ(s.b, it.tintBlue);
            EXPECT_GE(s.g, 1);
            EXPECT_LE(s.g, 254);
            EXPECT_GE(s.b, 1);
            EXPECT_LE(s.b, 254);
            if (s.g != s.b) ++greenNotBlue;
        }
        if (drawn[0].state.g != drawn[1].state.g || drawn[0].state.b != drawn[1].state.b) ++differentFromOther;
        if (std::make_pair(a->tintGreen, a->tintBlue) != lastA) ++changedSinceLast;
        lastA = {a->tintGreen, a->tintBlue};
        EXPECT_EQ(platform->State().r + platform->State().g + platform->State().b, 765);
        EXPECT_EQ(platform->State().alpha, 1.0f);
    }
    // Random colours may agree by chance, so the limits leave room: more than 30 of 40 updates,
    // and more than 60 of the 80 item draws for green against blue.
    EXPECT_GT(differentFromOther, 30);
    EXPECT_GT(changedSinceLast, 30);
    EXPECT_GT(greenNotBlue, 60);  // green and blue are drawn separately
}

TEST_F(ItemTest, CollectingGivesTheWeaponOrALife) {
    // Kind 0 gives the triple shot and kind 1 the stream, whatever was held before; kind 2 adds a
    // life and leaves the weapon alone. Picking up the weapon already in use still uses up the
    // item.
    struct Case {
        int kind;
        Weapon before;
        std::int32_t livesBefore;
        Weapon after;
        std::int32_t livesAfter;
    } cases[] = {
        {0, WeaponStream, 3, WeaponTriple, 3}, {0, WeaponSingle, 1, WeaponTriple, 1},
        {1, WeaponTriple, 3, WeaponStream, 3}, {1, WeaponStream, 3, WeaponStream, 3},
        {2, WeaponTriple, 3, WeaponTriple, 4}, {2, WeaponSingle, 99, WeaponSingle, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " lives " << c.livesBefore);
        g().lists.itemList.Clear();
        g().dragon.weapon = c.before;
        g().run.lives = c.livesBefore;
        DragonOnPixel(160, 100);
        ASSERT_NE(ItemTouching(c.kind, 160, 100), nullptr);
        platform->TakeFrame();
        zavok::ItemPass(g().play);
        EXPECT_EQ(g().dragon.weapon, c.after);
        EXPECT_EQ(g().run.lives, c.livesAfter);
        EXPECT_TRUE(g().lists.itemList.Empty());
        EXPECT_EQ(CountSound("ItemSound.wav"), 1);
    }
}

TEST_F(ItemTest, EveryExtraLifeCountsWithNoLimit) {
    DragonOnPixel(160, 100);
    g().run.lives = 3;
    for (int round = 1; round <= 4; ++round) {
        // Three items at one spot are taken in a single pass, so 3 lives become 6, 9, 12 and 15.
        for (int i = 0; i < 3; ++i) ItemTouching(2, 160, 100);
        platform->TakeFrame();
        zavok::ItemPass(g().play);
        EXPECT_EQ(g().run.lives, 3 + 3 * round);
        EXPECT_EQ(CountSound("ItemSound.wav"), 3);
    }
}

TEST_F(ItemTest, RemovedAtTheEdgeAndCollectedInTheSameUpdate) {
    const auto p = FirstSolid(g().assets.items->masks[0]);
    ASSERT_TRUE(p.has_value());
    g().dragon.weapon = WeaponStream;
    TItem::Create(g().play, 1.0f, 100.0f, 0);  // reaches x = 0 in this update
    DragonOnPixel(p->x, 100 + p->y);
    platform->TakeFrame();
    zavok::ItemPass(g().play);
    ASSERT_EQ(ImageDraws("items.png").size(), 1u);
    EXPECT_EQ(ImageDraws("items.png")[0].x, 0.0f);
    // Reaching the edge does not cancel the touch: the item is lost and collected in one update,
    // yet it gives its weapon and sounds just once.
    EXPECT_TRUE(g().lists.itemList.Empty());
    EXPECT_EQ(g().dragon.weapon, WeaponTriple);
    EXPECT_EQ(CountSound("ItemSound.wav"), 1);
}

}  // namespace
}  // namespace zavok
