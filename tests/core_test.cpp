// The shared machinery: object lists, pixel-exact overlap, random numbers,
// the start-up sequence and the level loop's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "core/list.h"

namespace zavok {
namespace {

// Checks the engine's building blocks, first on small hand-made data and then on a started game.
// The list tests fill an ObjectList with Fill, act on it through raw pointers and read the
// surviving ids back with Ids. The overlap tests build pictures with MakePicture and compare
// Overlap with hand-worked answers, then with a pixel scan of the game's sprites. The level tests
// set state, keys or the clock first, because one Step or DrawHud then turns them into recorded
// draw operations, and those records are what is judged.
struct Obj {
    int id = 0;
    ListNode<Obj>* link = nullptr;
    // Both checks are needed: an object that was not linked, or whose node has no owner any more,
    // ignores the call. The walk test relies on this when it removes the same object twice.
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
};

// Gives the objects ids 0 to n - 1, so v[i] is the object with id i. The list owns them; the
// returned pointers must not be read once the list has freed their objects.
std::vector<Obj*> Fill(ObjectList<Obj>& list, int n) {
    std::vector<Obj*> v;
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<Obj>();
        o->id = i;
        // Taken before the move, which leaves o empty. The link can only be set afterwards, since
        // Append returns the node.
        Obj* raw = o.get();
        raw->link = list.Append(std::move(o));
        v.push_back(raw);
    }
    return v;
}

std::vector<int> Ids(ObjectList<Obj>& list) {
    std::vector<int> ids;
    list.ForEach([&](const Obj& o) { ids.push_back(o.id); });
    return ids;
}

using StartupTestMasks = testing::GameTest;

// The visit to 1 removes 1 and 2 out of 0 to 4. The walk has to find its way on to 3, so 2 is not
// visited and the list keeps 0, 3, 4.
TEST(ObjectList, WalkGoesOnAfterRemovalsOfSelfAndOthers) {
    ObjectList<Obj> list;
    auto objs = Fill(list, 5);
    std::vector<int> visited;
    list.Walk([&](Obj& o) {
        visited.push_back(o.id);
        if (o.id == 1) {
            o.Remove();          // itself
            objs[2]->Remove();   // the one that follows
            o.Remove();          // twice: nothing more happens
            EXPECT_EQ(o.id, 1);  // still valid inside its update
        }
        return true;
    });
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(list.Size(), 3u);
}

TEST(ObjectList, WalkStopsWhenAskedAndClearDuringWalkIsSafe) {
    ObjectList<Obj> list;
    Fill(list, 4);
    std::vector<int> visited;
    list.Walk([&](Obj& o) {
        visited.push_back(o.id);
        if (o.id == 1) {
            // Clear takes away the node the walk is standing on, and the false that follows ends
            // the walk there: 2 and 3 are not visited.
            list.Clear();  // e.g. a screen that empties the lists mid-walk
            return false;
        }
        return true;
    });
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    EXPECT_TRUE(list.Empty());
}

TEST(ObjectList, RemovedObjectStaysReadableUntilCollected) {
    ObjectList<Obj> list;
    auto objs = Fill(list, 2);
    objs[0]->Remove();
    EXPECT_EQ(objs[0]->id, 0);  // read after Remove, as a shot reads a destroyed enemy
    // From here on objs[0] may not be read, so the check turns to the ids left in the list.
    list.Collect();
    EXPECT_EQ(Ids(list), (std::vector<int>{1}));
}

// ---- pixel-exact overlap on small fixtures ----

Picture MakePicture(int w, int h, const std::vector<std::string>& rows, int alphaSolid = 255) {
    Picture p;
    p.name = "fixture";
    p.width = w;
    p.height = h;
    // One cell as large as the picture, so frame 0 is the whole of it.
    p.cellW = w;
    p.cellH = h;
    p.frames = 1;
    p.rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The index is not checked: rows must hold at least h strings of at least w
            // characters.
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            auto* px = &p.rgba[static_cast<std::size_t>((y * w + x) * 4)];
            px[0] = px[1] = px[2] = 200;
            // '#' takes alphaSolid and 'h' takes 127; every other character becomes fully
            // transparent.
            px[3] = c == '#' ? static_cast<std::uint8_t>(alphaSolid) : (c == 'h' ? 127 : 0);
        }
    // Comes last, when the size, the cells and the pixels are all in place for it.
    PreparePicture(p);
    return p;
}

// The shape stays at (0, 0), so bx, by is also the pixel of it that lies under the dot: (0, 0) is
// a '.', (3, 1) is the last '#' of the second row, and x 4 or y 4 is just outside.
TEST(Overlap, CasesOnSmallShapes) {
    // A 4x4 diamond-ish shape and a single solid pixel.
    const Picture a = MakePicture(4, 4, {".##.", "####", "####", ".##."});
    const Picture dot = MakePicture(1, 1, {"#"});
    const Picture faint = MakePicture(1, 1, {"h"});  // alpha 127
    const Picture edge = MakePicture(1, 1, {"#"}, 128);
    struct Case {
        const char* what;
        const Picture* b;
        int bx, by;
        bool hit;
    } cases[] = {
        {"inside", &dot, 1, 1, true},
        {"transparent corner", &dot, 0, 0, false},
        {"touching the last column", &dot, 3, 1, true},
        {"one pixel right of it", &dot, 4, 1, false},
        {"one pixel below", &dot, 1, 4, false},
        {"alpha 127 is not solid", &faint, 1, 1, false},
        {"alpha 128 is solid", &edge, 1, 1, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Overlap(a, 0, 0, 0, *c.b, 0, c.bx, c.by), c.hit) << c.what;
}

TEST(Overlap, NegativePositionsAndWidePictures) {
    const Picture a = MakePicture(4, 4, {".##.", "####", "####", ".##."});
    const Picture dot = MakePicture(1, 1, {"#"});
    EXPECT_TRUE(Overlap(a, 0, -3, -2, dot, 0, 0, 0));   // a's (3, 2)
    EXPECT_FALSE(Overlap(a, 0, -3, -3, dot, 0, 0, 0));  // a's (3, 3): transparent corner
    // A picture wider than one mask word: solid only in its last column.
    std::vector<std::string> rows(2, std::string(70, '.'));
    rows[1][69] = '#';
    const Picture wide = MakePicture(70, 2, rows);
    // The picture stands at (10, 10), so its solid pixel (69, 1) is at (79, 11) on the screen. One
    // column to the left or one row up is transparent.
    EXPECT_TRUE(Overlap(wide, 0, 10, 10, dot, 0, 79, 11));
    EXPECT_FALSE(Overlap(wide, 0, 10, 10, dot, 0, 78, 11));
    EXPECT_FALSE(Overlap(wide, 0, 10, 10, dot, 0, 79, 10));
}

// Dropping the fraction turns -0.9 into 0, where rounding down would give -1. 3.0e12 does not fit
// a 32-bit int, and a plain cast of such a value or of NaN is undefined, so the limits and 0 are
// fixed here as the results.
TEST(Overlap, FloatPositionsTruncateTowardZeroAndSaturate) {
    EXPECT_EQ(TruncToInt(2.9f), 2);
    EXPECT_EQ(TruncToInt(-0.9f), 0);
    EXPECT_EQ(TruncToInt(-1.5f), -1);
    EXPECT_EQ(TruncToInt(3.0e12f), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncToInt(-3.0e12f), std::numeric_limits<int>::min());
    EXPECT_EQ(TruncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    // Far off to the right nothing is hit, and nothing overflows.
    const Picture dot = MakePicture(1, 1, {"#"});
    EXPECT_FALSE(Overlap(dot, 0, TruncToInt(1.0e30f), 0, dot, 0, 100, 0));
    // Both dots share the largest int as x. Their distance is 0 and they touch, but a right edge
    // computed as x + width would overflow.
    EXPECT_TRUE(Overlap(dot, 0, std::numeric_limits<int>::max(), 0, dot, 0, std::numeric_limits<int>::max(), 0));
}

TEST_F(StartupTestMasks, MasksAgreeWithAPixelScanOnTheGamesSprites) {
    const Picture* pics[] = {g().assets.dragonStrip, g().assets.enemyStrip, g().assets.spark, g().assets.flame,
                             g().assets.fruit,       g().assets.bomb,       g().assets.ballMon, g().assets.items};
    Random r;
    // A fixed seed, so a failing sample comes back on the next run.
    r.Seed(5);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Int includes both ends, so 0 to 7 reaches all eight pictures; the frames below stop at
        // frames - 1 for the same reason.
        const Picture* a = pics[r.Int(0, 7)];
        const Picture* b = pics[r.Int(0, 7)];
        const int fa = r.Int(0, a->frames - 1), fb = r.Int(0, b->frames - 1);
        const int ax = r.Int(-40, 340), ay = r.Int(-40, 260);
        // b is placed relative to a. At either end of the range the two cells only abut, so few
        // samples are spent on pictures far apart.
        const int bx = ax + r.Int(-b->cellW, a->cellW), by = ay + r.Int(-b->cellH, a->cellH);
        const bool expected = OverlapByScan(*a, fa, ax, ay, *b, fb, bx, by);
        ASSERT_EQ(Overlap(*a, fa, ax, ay, *b, fb, bx, by), expected)
            << a->name << " " << fa << " at " << ax << "," << ay << " vs " << b->name << " " << fb << " at " << bx << "," << by;
        hits += expected;
    }
    EXPECT_GT(hits, 1000);  // the sample really exercises both answers
    EXPECT_LT(hits, 19000);
}

TEST(Random, RangesAreInclusiveForIntegersAndHalfOpenForReals) {
    Random r;
    r.Seed(42);
    // The range checks alone would pass for a generator that only ever gave 2; these flags show
    // that both ends turn up.
    bool seenLow = false, seenHigh = false;
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Int(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seenLow |= v == 1;
        seenHigh |= v == 3;
        const float f = r.Real(-15.0f, 15.0f);
        ASSERT_GE(f, -15.0f);
        ASSERT_LT(f, 15.0f);
    }
    EXPECT_TRUE(seenLow && seenHigh);
    // The same seed gives the same numbers: replays depend on it.
    Random a, b;
    a.Seed(7);
    b.Seed(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Int(0, 1000000), b.Int(0, 1000000));
}

// ---- start-up and the level loop ----

using StartupTest = testing::GameTest;

TEST_F(StartupTest, RegistersLoadsAndOpensTheDisplay) {
    EXPECT_EQ(platform->Caption(), "ZAVOK");
    EXPECT_TRUE(platform->CursorHidden());
    EXPECT_TRUE(platform->DisplayOpen());
    // Each name in the table must have data behind it; the message names the one that has none.
    for (const AssetEntry& e : kAssetTable) EXPECT_FALSE(platform->OpenEmbedded(e.name).empty()) << e.name;
    EXPECT_EQ(g().assets.fruit->frames, 8);  // the ninth cell is not loaded
    EXPECT_EQ(g().assets.font->frames, 60);
    EXPECT_EQ(g().assets.explosion->frames, 10);
    EXPECT_TRUE(g().assets.explosion->masked);
    EXPECT_TRUE(g().assets.explosion->filtered);
    EXPECT_FALSE(g().assets.dragonStrip->masked);
    const DrawState& s = platform->State();
    EXPECT_EQ(s.blend, Blend::Mask);
    // 765 is 3 * 255: all three channels full, which is white.
    EXPECT_EQ(s.r + s.g + s.b, 765);
    EXPECT_EQ(g().flow.screen, Screen::Title);
}

using LevelLoopTest = testing::GameTest;

TEST_F(LevelLoopTest, LevelFrameCountsAndTheFrameEndsWithHudAndFlip) {
    StartLevel();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(Step());
        EXPECT_EQ(g().run.levelFrame, i);
        // front and back of an empty vector are undefined, so this has to stop the test.
        ASSERT_FALSE(platform->draws.empty());
        EXPECT_EQ(platform->draws.front().kind, DrawOp::Clear);
        EXPECT_EQ(platform->draws.back().kind, DrawOp::Flip);
    }
}

TEST_F(LevelLoopTest, ReadyThenGoByTheMillisecondClock) {
    StartLevel();
    // Only a glyph at exactly (60, 90) counts, so the result is the number of messages on the
    // screen and not of letters.
    auto texts = [&] {
        int ready = 0;
        for (const auto& d : ImageDraws("funny_fonts3.png"))
            if (d.x == 60.0f && d.y == 90.0f) ++ready;
        return ready;  // first letters of READY or GO << drawn at (60, 90)
    };
    ASSERT_TRUE(Step());
    EXPECT_EQ(texts(), 1);
    // Exactly at the 2000 ms mark both messages are drawn, one over the other.
    platform->AdvanceClock(static_cast<std::uint32_t>(g().run.levelStartMs + 2000) - platform->Millis());
    ASSERT_TRUE(Step());
    EXPECT_EQ(texts(), 2);
    // Some 500 ms past the mark the first message is gone and one is left; another 1000 ms later
    // neither is drawn.
    platform->AdvanceClock(500);
    ASSERT_TRUE(Step());
    EXPECT_EQ(texts(), 1);
    platform->AdvanceClock(1000);
    ASSERT_TRUE(Step());
    EXPECT_EQ(texts(), 0);
}

TEST_F(LevelLoopTest, HoldingPWinsOverEscAndLeavesWithoutAFlip) {
    StartLevel();
    // Both keys are in before a single Step, so the screen reached shows which one the loop obeys.
    // The frame is given up before its end, hence no Flip among its draws.
    platform->KeyEvent(vk::P, true);
    platform->TapKey(vk::Esc);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Credits);
    EXPECT_EQ(g().flow.levelActive, 0);
    EXPECT_EQ(g().flow.creditsActive, 1);
    for (const auto& d : platform->draws) EXPECT_NE(d.kind, DrawOp::Flip);
}

TEST_F(LevelLoopTest, HudShowsLivesScoreAndScanlines) {
    StartLevel();
    g().run.score = 1234;
    ASSERT_TRUE(Step());
    const auto dragons = ImageDraws("DragonStrip.png");
    // Three life icons at x 0, 8, 16 (the dragon itself is drawn too).
    int icons = 0;
    // The dragon comes from the same strip, so an icon is told by frame 0, y 0 and its exact x.
    for (const auto& d : dragons)
        if (d.y == 0.0f && d.frame == 0 && (d.x == 0.0f || d.x == 8.0f || d.x == 16.0f)) ++icons;
    EXPECT_EQ(icons, 3);
    std::vector<float> digitsX;
    for (const auto& d : ImageDraws("funny_fonts3.png"))
        if (d.y == 0.0f) {
            digitsX.push_back(d.x);
            EXPECT_EQ(d.state.scaleX, 0.5f);
            EXPECT_FLOAT_EQ(d.state.alpha, 0.9f);
            EXPECT_EQ(d.state.g, 100);
        }
    // Four digits, 16 apart, starting at x 220.
    EXPECT_EQ(digitsX, (std::vector<float>{220, 236, 252, 268}));
    int lines = 0;
    for (const auto& d : platform->draws)
        if (d.kind == DrawOp::Line) {
            // Line n must lie at y 2 * n, which also fixes the order from top to bottom: 120 lines
            // run from y 0 to y 238.
            EXPECT_EQ(d.y, static_cast<float>(2 * lines));
            EXPECT_EQ(d.x2, 320.0f);
            EXPECT_FLOAT_EQ(d.state.alpha, 0.1f);
            ++lines;
        }
    EXPECT_EQ(lines, 120);
    // The lines were drawn at alpha 0.1, which must not leak into later drawing.
    EXPECT_EQ(platform->State().alpha, 1.0f);
}

// The width moves in steps: 8001 still shows the full 100 and 8000 drops to 80, 2001 shows 40 and
// 2000 shows 20. At 0 a width of 1 remains.
TEST_F(LevelLoopTest, BossGaugeWidthsByEnergy) {
    StartLevel();
    struct Case {
        int energy;
        float width;
    } cases[] = {{10000, 100}, {8001, 100}, {8000, 80}, {2001, 40}, {2000, 20}, {0, 1}};
    g().run.levelFrame = 7500;
    for (const auto& c : cases) {
        g().boss.energy = c.energy;
        // Drops the draws recorded so far, so that only the DrawHud below is searched.
        platform->TakeFrame();
        g().DrawHud();
        float width = -1;
        // x2 of this rectangle is its width and not its right edge: the gauge starts at x 80 and
        // reads 100 when full.
        for (const auto& d : platform->draws)
            if (d.kind == DrawOp::Rect && d.x == 80.0f && d.y == 5.0f) width = d.x2;
        EXPECT_EQ(width, c.width) << c.energy;
    }
    // Below zero the gauge keeps its last step.
    g().boss.energy = -10;
    g().DrawHud();
    EXPECT_EQ(g().boss.gaugeStep, 0);
    // No gauge before the boss phase.
    g().run.levelFrame = 7499;
    platform->TakeFrame();
    g().DrawHud();
    for (const auto& d : platform->draws) EXPECT_NE(d.kind, DrawOp::Rect);
}

TEST_F(LevelLoopTest, ResetGameKeepsWhatCarriesOverBetweenGames) {
    StartLevel();
    // The sky offset, the boss's x and the dragon's tint must outlive the new game; the four
    // values set after them must go back to their starting values.
    g().scenery.skyX[0] = -100;
    g().boss.x = 10;
    g().dragon.tintG = 7;
    g().run.score = 500;
    g().run.lives = 0;
    g().boss.energy = 3;
    g().run.levelFrame = 7600;
    g().Enter(Screen::Level);
    EXPECT_EQ(g().run.score, 0);
    EXPECT_EQ(g().run.lives, 3);
    EXPECT_EQ(g().boss.energy, 10000);
    EXPECT_EQ(g().run.levelFrame, 0);
    EXPECT_EQ(g().scenery.skyX[0], -100);
    EXPECT_EQ(g().boss.x, 10);
    EXPECT_EQ(g().dragon.tintG, 7);
}

}  // namespace
}  // namespace zavok
