// The boss: its runs, bounds, fade-in and sweeping fan of bullets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "fixture.h"
#include "platform/random.h"

namespace zavok {
namespace {

// Most tests set the boss's fields by hand and call BossUpdate directly, which runs the boss
// without the rest of the frame; those that need the boss phase to begin or bullets to move go
// through Step. Results are read back from the boss's fields, the enemy bullet list and the draws
// the platform recorded. Chance is made repeatable by seeding the game's generator and, where the
// outcome must be known beforehand, drawing the same numbers from a second Random.
constexpr const char* kBossPicture = "ballMon.png";

// Shared by all the tests here; BossRun, BossFire and BossFade are aliases of it that only group
// the test names.
class BossFixture : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLevel();
        // Far outside the 0 to 320 and 0 to 240 that the boss moves in, so the dragon takes no
        // part in what is measured.
        g().dragon.x = -500;
        g().dragon.y = -500;
    }

    // A seed from which the game's generator first gives `direction` for a
    // run's direction (and then some run length).
    static std::uint64_t SeedForDirection(int direction) {
        // This works only while a run's first draw is Int(0, 359); another range or an earlier
        // draw in BossUpdate would make the seeds found here give other directions.
        for (std::uint64_t seed = 1; seed < 1000000; ++seed) {
            Random r;
            r.Seed(seed);
            if (r.Int(0, 359) == direction) return seed;
        }
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded and the test goes on with seed 0.
        ADD_FAILURE() << "no seed for " << direction;
        return 0;
    }

    // Holds the boss still in the middle, inside a long run.
    void Still() {
        // The sweep and the opacity are left as they are; a test that depends on them sets them
        // itself or counts on their values at the level's start.
        g().boss.x = 144;
        g().boss.y = 104;
        g().boss.stepX = g().boss.stepY = 0;
        g().boss.runLeft = 100000;
    }

    // The pointers lead into the list's own entries, so read them before another update can remove
    // any.
    std::vector<const TEnemyBullet*> Bullets() const {
        std::vector<const TEnemyBullet*> v;
        game->lists.enemyBulletList.ForEach([&](const TEnemyBullet& b) { v.push_back(&b); });
        return v;
    }
};

using BossRun = BossFixture;

TEST_F(BossRun, FirstBossFrameStartsARunFromTheMiddleAlmostInvisible) {
    g().run.levelFrame = 7499;
    ASSERT_TRUE(Step());  // one frame before the boss phase: no boss
    EXPECT_TRUE(ImageDraws(kBossPicture).empty());
    EXPECT_EQ(g().run.levelFrame, 7500);

    ASSERT_TRUE(Step());
    const auto draws = ImageDraws(kBossPicture);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].frame, 0);
    // The boss moves before it is drawn, so even its first picture is one step away from 144, 104.
    EXPECT_EQ(draws[0].x, static_cast<float>(144 + g().boss.stepX));
    EXPECT_EQ(draws[0].y, static_cast<float>(104 + g().boss.stepY));
    EXPECT_LE(std::abs(g().boss.stepX), 2);
    EXPECT_LE(std::abs(g().boss.stepY), 2);
    EXPECT_EQ(draws[0].state.alpha, 0.01f);
    EXPECT_EQ(draws[0].state.r + draws[0].state.g + draws[0].state.b, 765);
    // A run is drawn as 11 to 41 frames and this frame has used one, which leaves 10 to 40.
    EXPECT_GE(g().boss.runLeft, 10);  // the frame of the draw counts
    EXPECT_LE(g().boss.runLeft, 40);
    EXPECT_EQ(g().boss.sweep, 15);
    EXPECT_EQ(g().boss.alpha, 0.01f);
}

// The expected steps match twice the cosine and sine with the fraction cut off toward zero: 1
// degree gives 1.9997 and 0.035, so 1 and 0; 60 degrees gives 1.0 and 1.73, so 1 and 1.
TEST_F(BossRun, StepsAreTwoAlongTheAxesAndAtMostOneOtherwise) {
    struct Case {
        int direction, stepX, stepY;
    } cases[] = {
        {0, 2, 0},    {90, 0, 2},   {180, -2, 0}, {270, 0, -2}, {45, 1, 1},
        {135, -1, 1}, {225, -1, -1}, {315, 1, -1}, {1, 1, 0},   {60, 1, 1},
    };
    for (const auto& c : cases) {
        Still();
        // Has to follow Still(), which sets a long run; at 0 the next update draws a new one.
        g().boss.runLeft = 0;
        g().rng.Seed(SeedForDirection(c.direction));
        zavok::BossUpdate(g().play);
        EXPECT_EQ(g().boss.stepX, c.stepX) << c.direction;
        EXPECT_EQ(g().boss.stepY, c.stepY) << c.direction;
        EXPECT_EQ(g().boss.x, 144 + c.stepX) << c.direction;
        EXPECT_EQ(g().boss.y, 104 + c.stepY) << c.direction;
    }
    // Every direction off the axes moves at most one pixel per axis.
    std::map<int, bool> seen;
    // Seeds are tried until each direction has come up once; the count after the loop tells full
    // coverage from running out of seeds.
    for (std::uint64_t seed = 1; seen.size() < 360 && seed < 200000; ++seed) {
        Random probe;
        probe.Seed(seed);
        const int d = probe.Int(0, 359);
        if (seen.count(d)) continue;
        seen[d] = true;
        Still();
        g().boss.runLeft = 0;
        g().rng.Seed(seed);
        zavok::BossUpdate(g().play);
        const int limit = d % 90 == 0 ? 2 : 1;
        EXPECT_LE(std::abs(g().boss.stepX), limit) << d;
        EXPECT_LE(std::abs(g().boss.stepY), limit) << d;
        EXPECT_GT(std::abs(g().boss.stepX) + std::abs(g().boss.stepY), 0) << d;
        // The steps point the way of the direction (clockwise on screen).
        const double rad = d * 3.14159265358979323846 / 180.0;
        // A step cut to 0 has no sign to compare, and its product of 0 would fail the check.
        if (g().boss.stepX != 0) {
            EXPECT_GT(g().boss.stepX * std::cos(rad), 0.0) << d;
        }
        if (g().boss.stepY != 0) {
            EXPECT_GT(g().boss.stepY * std::sin(rad), 0.0) << d;
        }
    }
    EXPECT_EQ(seen.size(), 360u);
}

TEST_F(BossRun, RunLastsTheDrawnNumberOfFrames) {
    for (std::uint64_t seed : {3u, 17u, 99u}) {
        Still();
        g().boss.runLeft = 0;
        g().rng.Seed(seed);
        Random shadow;
        shadow.Seed(seed);
        // The result is dropped, but the draw must be made: the length is the generator's second
        // number.
        shadow.Int(0, 359);
        const int length = shadow.Int(11, 41);
        ASSERT_GE(length, 11);
        ASSERT_LE(length, 41);
        int frames = 0;
        std::uint64_t state = 0;
        // A changed generator state shows that a run was drawn. The first update always draws,
        // hence the exception for frame 1; a length of 11 means draws on frames 1 and 12.
        do {
            state = g().rng.State();
            const int x = g().boss.x, y = g().boss.y;
            zavok::BossUpdate(g().play);
            ++frames;
            if (frames <= length) {  // the same step all through the run
                // The longest run covers 41 * 2 = 82 pixels, too few to reach a bound from 144,
                // 104, so clamping can't shorten a step here.
                EXPECT_EQ(g().boss.x - x, g().boss.stepX);
                EXPECT_EQ(g().boss.y - y, g().boss.stepY);
            }
        } while (g().rng.State() == state || frames == 1);
        EXPECT_EQ(frames, length + 1) << seed;  // the next run is drawn right after
    }
}

TEST_F(BossRun, PositionStaysWithinTheBounds) {
    struct Case {
        int x, y, stepX, stepY, wantX, wantY;
    } cases[] = {
        {319, 100, 2, 0, 320, 100}, {320, 100, 2, 0, 320, 100}, {1, 100, -2, 0, 0, 100},
        {0, 100, -1, 0, 0, 100},    {100, 239, 0, 2, 100, 240}, {100, 1, 0, -2, 100, 0},
        {2, 2, -1, -1, 1, 1},       {318, 238, 2, 2, 320, 240},
    };
    // Both bounds are inclusive: 319 + 2 is held at 320, while 318 + 2 lands on it exactly. A held
    // frame still uses up one of the run.
    for (const auto& c : cases) {
        g().boss.x = c.x;
        g().boss.y = c.y;
        g().boss.stepX = c.stepX;
        g().boss.stepY = c.stepY;
        g().boss.runLeft = 5;
        zavok::BossUpdate(g().play);
        EXPECT_EQ(g().boss.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(g().boss.y, c.wantY) << c.x << "," << c.y;
        EXPECT_EQ(g().boss.runLeft, 4);
    }
    // Against a bound the run goes on until it ends.
    g().boss.x = 300;
    g().boss.stepX = 2;
    g().boss.stepY = 0;
    g().boss.runLeft = 30;
    // Ten updates bring x from 300 to 320; the other 19 push against the bound.
    for (int i = 0; i < 29; ++i) zavok::BossUpdate(g().play);
    EXPECT_EQ(g().boss.x, 320);
    EXPECT_EQ(g().boss.runLeft, 1);
}

using BossFire = BossFixture;

TEST_F(BossFire, SweepFiresSixteenBulletsPer48FramesTurningAt360And0) {
    Still();
    std::vector<int> firedAt;  // the sweep of each shot
    std::vector<int> sweeps;
    for (int frame = 0; frame < 96; ++frame) {
        const auto before = g().lists.enemyBulletList.Size();
        zavok::BossUpdate(g().play);
        sweeps.push_back(g().boss.sweep);
        // The sizes are unsigned, so a list that shrank would give a huge number and fail the next
        // check too.
        const auto made = g().lists.enemyBulletList.Size() - before;
        ASSERT_LE(made, 1u);
        if (made) firedAt.push_back(g().boss.sweep);
    }
    // The sweep moves 15 a frame and a shot falls on each multiple of 45: eight in the 24 frames
    // up to 360, eight in the 24 back to 0.
    const std::vector<int> oneTurn = {45, 90, 135, 180, 225, 270, 315, 360, 315, 270, 225, 180, 135, 90, 45, 0};
    std::vector<int> twoTurns = oneTurn;
    twoTurns.insert(twoTurns.end(), oneTurn.begin(), oneTurn.end());
    EXPECT_EQ(firedAt, twoTurns);
    EXPECT_EQ(sweeps[23], 360);
    EXPECT_EQ(sweeps[24], 345);
    EXPECT_EQ(sweeps[47], 0);
    EXPECT_EQ(sweeps[48], 15);
    for (int s : sweeps) {
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 360);
        EXPECT_EQ(s % 15, 0);
    }
    // Each bullet from the centre of the boss, flying the way of its angle.
    const auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 32u);
    for (std::size_t i = 0; i < bullets.size(); ++i) {
        const double rad = firedAt[i] * 3.14159265358979323846 / 180.0;
        EXPECT_EQ(bullets[i]->kind, 2);
        // Only BossUpdate ran, so no bullet has moved: all are still at 144 + 16, 104 + 16.
        EXPECT_EQ(bullets[i]->x, 160.0f);
        EXPECT_EQ(bullets[i]->y, 120.0f);
        EXPECT_NEAR(bullets[i]->dx, 2 * std::cos(rad), 1e-6) << firedAt[i];
        EXPECT_NEAR(bullets[i]->dy, 2 * std::sin(rad), 1e-6) << firedAt[i];
    }
}

TEST_F(BossFire, BulletFromNearAnEdgeIsGoneAfterItsFirstUpdate) {
    StartLevel();
    g().dragon.x = -500;
    g().dragon.y = -500;
    g().run.levelFrame = 7600;
    g().boss.x = 0;
    g().boss.y = 100;
    g().boss.stepX = g().boss.stepY = 0;
    g().boss.runLeft = 1000;
    g().boss.sweep = 30;  // fires at 45 this frame
    g().boss.sweepStep = 15;
    // Whole frames are needed here, since moving and removing bullets is not part of BossUpdate.
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().lists.enemyBulletList.Size(), 1u);
    EXPECT_EQ(g().lists.enemyBulletList.First()->x, 16.0f);
    EXPECT_TRUE(ImageDraws("Bombgfx.png").empty());  // first moved next frame
    // At 45 degrees the bullet heads inward, away from the left and top edges, so it is not
    // dropped for leaving the screen.
    ASSERT_TRUE(Step());
    EXPECT_EQ(ImageDraws("Bombgfx.png").size(), 1u);  // drawn once ...
    EXPECT_TRUE(g().lists.enemyBulletList.Empty());          // ... and gone
}

using BossFade = BossFixture;

TEST_F(BossFade, OpacityGrowsAndStaysInForceAfterTheBoss) {
    Still();
    g().boss.alpha = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        // Clears the draws of the previous round; otherwise the check for exactly one picture
        // would fail from the second frame on.
        platform->TakeFrame();
        zavok::BossUpdate(g().play);
        const auto draws = ImageDraws(kBossPicture);
        ASSERT_EQ(draws.size(), 1u);
        // Frame 50 is drawn at 0.5 and frames from 100 on at 1; the tolerance absorbs the rounding
        // of repeated float additions.
        EXPECT_NEAR(draws[0].state.alpha, std::min(1.0, 0.01 * frame), 1e-4) << frame;
        // Not put back: whatever is drawn next in the frame shares it.
        EXPECT_EQ(platform->State().alpha, draws[0].state.alpha);
    }
    EXPECT_GT(g().boss.alpha, 1.1f);  // the value itself keeps growing
    EXPECT_EQ(platform->State().alpha, 1.0f);
}

TEST_F(BossFade, DrawnInItsFrameAtItsPlace) {
    Still();
    g().boss.frame = 2;
    g().boss.x = 300;
    g().boss.y = 7;
    zavok::BossUpdate(g().play);
    const auto draws = ImageDraws(kBossPicture);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].frame, 2);
    EXPECT_EQ(draws[0].x, 300.0f);
    EXPECT_EQ(draws[0].y, 7.0f);
}

}  // namespace
}  // namespace zavok
