// Enemies on their paths, their fire and contact with the dragon, enemy
// bullets, and the level's timetable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/picture.h"
#include "platform/random.h"

namespace zavok {
namespace {

// Tests enemies, their bullets and the timetable on a started level. The fixture keeps the dragon
// out of reach, so contact happens only where a test brings it back, and makes enemies that follow
// a curve or stay parked. A test either calls Update on one enemy or runs a whole pass over a
// list, then reads the lists, the dragon, the lives and the recorded draws and sounds. A pass may
// free what it removes, so older pointers are then compared by address only. The timetable tests
// call WaveScript frame by frame and compare what it creates with waves written out here.
constexpr const char* kEnemyPicture = "EnemyStrip01_wk3.png";
constexpr const char* kBulletPicture = "Bombgfx.png";

// A curve given as start, control 1, control 2, end (the textbook order).
struct Curve {
    Point p0, p1, p2, p3;
    // The same cubic, written in powers of t.
    double X(double t) const { return Poly(t, p0.x, p1.x, p2.x, p3.x); }
    double Y(double t) const { return Poly(t, p0.y, p1.y, p2.y, p3.y); }
    // The cubic multiplied out. At t 0 only a is left; at t 1 the terms for a, b and c cancel and
    // d remains. It works in double and does not clamp t, so a test can ask for points past the
    // end of the curve.
    static double Poly(double t, double a, double b, double c, double d) {
        return a + 3 * t * (b - a) + 3 * t * t * (a - 2 * b + c) + t * t * t * (d - a + 3 * b - 3 * c);
    }
};

// The aliases further down give this one fixture several names, so that each group of tests
// reports under its own.
class EnemyFixture : public testing::GameTest {
protected:
    // The order matters: the level needs the game that the base class brings up, and the dragon is
    // moved last so that nothing in the level's start puts it back.
    void SetUp() override {
        GameTest::SetUp();
        StartLevel();
        DragonAway();
    }

    // Far from every spot where the tests park an enemy or create a bullet. Tests of contact set
    // the position again afterwards.
    void DragonAway() {
        g().dragon.x = -500;
        g().dragon.y = -500;
    }

    TEnemy* OnCurve(std::uint8_t kind, const Curve& c, int frame = 0) {
        // The 0, 0 is only the position until the first Update puts the enemy on its curve. The
        // list owns the enemy; the caller gets a plain pointer to it.
        return TEnemy::CreateOnPath(g().play, 0, 0, kind, Path{c.p0, c.p1, c.p2, c.p3}, frame);
    }

    // An enemy that stays on one spot: every point of its curve is the same.
    TEnemy* Parked(std::uint8_t kind, int x, int y, int frame = 0) {
        // Only the place stands still. t, the age and the fire clock go on counting, so a parked
        // enemy still fires and ages out.
        return OnCurve(kind, Curve{{x, y}, {x, y}, {x, y}, {x, y}}, frame);
    }

    // In list order, so back() is the bullet created last. The pointers hold until a pass or a
    // Clear takes the bullet away.
    std::vector<const TEnemyBullet*> Bullets() const {
        std::vector<const TEnemyBullet*> v;
        game->lists.enemyBulletList.ForEach([&](const TEnemyBullet& b) { v.push_back(&b); });
        return v;
    }

    std::vector<const TEnemy*> Enemies() const {
        std::vector<const TEnemy*> v;
        game->lists.enemyList.ForEach([&](const TEnemy& e) { v.push_back(&e); });
        return v;
    }

    // Only for enemies not yet freed (updated directly, outside a pass).
    static bool Linked(const TEnemy* e) { return e->link && e->link->owner; }
    // By address only: safe after a pass has freed what it removed.
    bool InList(const TEnemy* e) const {
        bool found = false;
        // e is compared and not looked into. An enemy created later could get the same address, so
        // ask before creating more.
        game->lists.enemyList.ForEach([&](const TEnemy& o) { found |= &o == e; });
        return found;
    }
};

// ---------------------------------------------------------------- path motion

using EnemyPath = EnemyFixture;

TEST_F(EnemyPath, CreatorsFillTheRecord) {
    const Curve c{{704, 19}, {-169, 3}, {-197, 194}, {701, 150}};
    TEnemy* e = OnCurve(3, c, 5);
    // Creation only records the curve: x is still 0 although startX already holds 704.
    EXPECT_EQ(e->x, 0.0f);
    EXPECT_EQ(e->startX, 704);
    EXPECT_EQ(e->ctrl1X, -169);
    EXPECT_EQ(e->endX, 701);
    EXPECT_EQ(e->endY, 150);
    EXPECT_EQ(e->ctrl2X, -197);
    EXPECT_EQ(e->ctrl2Y, 194);
    EXPECT_EQ(e->hitPoints, 2);
    EXPECT_EQ(e->tintBlue, 255);
    EXPECT_EQ(e->frame, 5);
    EXPECT_EQ(e->speed, 0.0f);
    // The straight enemy begins with 5 hit points and no blue, where the path enemy above has 2
    // and full blue.
    TEnemy* s = TEnemy::CreateStraight(g().play, 360, 120, 10, 1.0f, 1);
    EXPECT_EQ(s->hitPoints, 5);
    EXPECT_EQ(s->tintBlue, 0);
    EXPECT_EQ(s->speed, 1.0f);
    EXPECT_EQ(s->t, 0.0f);
    // The enemies compare as pointers, so this checks identity and order, not equal contents.
    EXPECT_EQ(Enemies(), (std::vector<const TEnemy*>{e, s}));  // appended in order
}

TEST_F(EnemyPath, PositionFollowsTheCubicAndRunsPastItsEnd) {
    const Curve c{{704, 19}, {-169, 3}, {-197, 194}, {701, 150}};
    // At t 0.5 the four points weigh 1, 3, 3 and 1 eighths, which gives x = 307 / 8 = 38.375 and y
    // = 760 / 8 = 95.
    struct Case {
        float t;
        double x, y;  // exact where the cubic lands on a point
    } cases[] = {
        {0.0f, 704, 19},                              // start point
        {1.0f, 701, 150},                             // end point
        {0.5f, (704 - 3 * 169 - 3 * 197 + 701) / 8.0, (19 + 9 + 3 * 194 + 150) / 8.0},
        {1.2475f, c.X(1.2475f), c.Y(1.2475f)},        // past the end: not clamped
        {2.495f, c.X(2.495f), c.Y(2.495f)},
    };
    for (const auto& k : cases) {
        TEnemy* e = OnCurve(1, c);
        // Set before the update, because Update places the enemy at the t it finds and adds its
        // step only afterwards.
        e->t = k.t;
        e->Update(g().play);
        EXPECT_NEAR(e->x, k.x, 1e-3) << k.t;
        EXPECT_NEAR(e->y, k.y, 1e-3) << k.t;
    }
    // The ends are hit exactly.
    TEnemy* e = OnCurve(1, c);
    // A new enemy has t 0, so this first update must show the start point itself. Whole-number
    // ends allow an exact comparison instead of a tolerance.
    e->Update(g().play);
    EXPECT_EQ(e->x, 704.0f);
    EXPECT_EQ(e->y, 19.0f);
    e->t = 1.0f;
    e->Update(g().play);
    EXPECT_EQ(e->x, 701.0f);
    EXPECT_EQ(e->y, 150.0f);
    // Beyond 1 the enemy leaves the end point: the far side of the curve.
    e->t = 1.2f;
    e->Update(g().play);
    EXPECT_GT(std::abs(e->x - 701.0f), 10.0f);
}

TEST_F(EnemyPath, StepAccumulatesInSinglePrecisionAndReachesTheEndAt401) {
    const Curve c{{190, -60}, {427, 236}, {-44, 47}, {-58, 141}};
    TEnemy* e = OnCurve(2, c);
    // 400 steps of 0.0025 should make 1, but 0.0025 has no exact float value and the rounded sums
    // stop short of it. Working out t as age * 0.0025 would round differently and shift the
    // positions.
    for (int i = 0; i < 400; ++i) e->Update(g().play);
    EXPECT_FLOAT_EQ(e->t, 0.99999917f);  // 400 single-precision additions of 0.0025
    EXPECT_LT(e->t, 1.0f);
    e->Update(g().play);  // update 401 shows the curve at that t: a hair before the end
    EXPECT_NEAR(e->x, -58.0, 0.01);
    EXPECT_NEAR(e->y, 141.0, 0.01);
    EXPECT_EQ(e->age, 401);
}

// Kind 9 moves t by 0.005 per update and kind 8 by 0.0025, so 200 updates bring the one to 1 and
// the other to 0.5. Update 201 then shows the fast enemy at the end of its curve.
TEST_F(EnemyPath, KindNineRunsTwiceAsFast) {
    const Curve c{{34, -62}, {29, 273}, {300, 179}, {278, -86}};
    TEnemy* fast = OnCurve(9, c);
    TEnemy* slow = OnCurve(8, c);
    for (int i = 0; i < 200; ++i) {
        fast->Update(g().play);
        slow->Update(g().play);
    }
    EXPECT_NEAR(fast->t, 1.0f, 1e-5f);
    EXPECT_NEAR(slow->t, 0.5f, 1e-5f);
    fast->Update(g().play);
    EXPECT_NEAR(fast->x, 278.0, 0.02);
    EXPECT_NEAR(fast->y, -86.0, 0.02);
}

TEST_F(EnemyPath, RemovedAtAge500ButStillDrawnThatUpdate) {
    // The last update shows the t left by the 499 before it: 499 * 0.0025 = 1.2475, and 499 *
    // 0.005 = 2.495 for kind 9. The straight kind 11 does not use t.
    struct Case {
        std::uint8_t kind;
        float tAtRemoval;
    } cases[] = {{0, 1.2475f}, {9, 2.495f}, {11, 0.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        // 5000 is far enough to the right that 500 steps of 1.5, or 750 in all, do not bring the
        // straight enemy near the place where it fires.
        TEnemy* e = k.kind == 11 ? TEnemy::CreateStraight(g().play, 5000, 100, 11, 1.5f, 7) : Parked(k.kind, 100, 100);
        for (int i = 0; i < 499; ++i) zavok::EnemyPass(g().play);
        ASSERT_TRUE(InList(e));
        // The last update shows the curve at this t.
        if (k.kind != 11) {
            EXPECT_NEAR(e->t, k.tAtRemoval, 1e-4f);
        }
        // Forgets the draws of the first 499 passes, so the one picture counted below belongs to
        // the pass that removes the enemy.
        platform->TakeFrame();
        zavok::EnemyPass(g().play);
        EXPECT_TRUE(g().lists.enemyList.Empty());
        EXPECT_EQ(ImageDraws(kEnemyPicture).size(), 1u);
    }
}

TEST_F(EnemyPath, TurningEnemyNeverAges) {
    TEnemy* e = TEnemy::CreateStraight(g().play, 360, 120, 10, 1.0f, 1);
    // Well past the 500 updates after which the kinds in the test above are gone.
    for (int i = 0; i < 1200; ++i) zavok::EnemyPass(g().play);
    EXPECT_TRUE(InList(e));
    EXPECT_EQ(e->x, 1160.0f);  // in for 200 updates, out for the other 1000
    EXPECT_EQ(e->y, 120.0f);
}

TEST_F(EnemyPath, DrawnInItsTintThenColourBackToWhite) {
    TEnemy* path = Parked(6, 40, 50, 6);
    // This one steps 1.5 to the left before it is drawn: 300 becomes 298.5.
    TEnemy::CreateStraight(g().play, 300, 70, 11, 1.5f, 7);
    path->tintBlue = 0;  // as after a hit
    zavok::EnemyPass(g().play);
    const auto draws = ImageDraws(kEnemyPicture);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].frame, 6);
    EXPECT_EQ(draws[0].x, 40.0f);
    EXPECT_EQ(draws[0].y, 50.0f);
    EXPECT_EQ(draws[0].state.b, 0);
    // 510 is 2 * 255, so red and green are full and only blue is missing, which gives yellow.
    EXPECT_EQ(draws[0].state.r + draws[0].state.g, 510);
    EXPECT_EQ(draws[1].frame, 7);
    EXPECT_EQ(draws[1].x, 298.5f);  // fractional positions go to the platform as they are
    EXPECT_EQ(draws[1].state.b, 0);  // straight enemies are yellow from the start
    EXPECT_EQ(draws[1].state.alpha, 1.0f);
    // The last enemy was drawn without blue; the pass must put it back, or whatever is drawn next
    // would be yellow too.
    EXPECT_EQ(platform->State().b, 255);
}

// ---------------------------------------------------------------- the pass

using EnemyPass = EnemyFixture;

// The change comes at 6550 itself; 6549 still gives one update per pass. From there the draws run
// 10, 30, 10, 30, so the list is walked twice, rather than each enemy being updated twice in a
// row.
TEST_F(EnemyPass, SecondVisitFrom6550) {
    struct Case {
        int levelFrame;
        int updatesPerPass;
    } cases[] = {{0, 1}, {6549, 1}, {6550, 2}, {7600, 2}};
    for (const auto& k : cases) {
        // The enemies of the case before would otherwise add to the number of draws.
        g().lists.enemyList.Clear();
        TEnemy* a = Parked(1, 10, 10);
        TEnemy* b = Parked(2, 30, 10);
        g().run.levelFrame = k.levelFrame;
        platform->TakeFrame();
        zavok::EnemyPass(g().play);
        EXPECT_EQ(a->age, k.updatesPerPass) << k.levelFrame;
        EXPECT_EQ(b->age, k.updatesPerPass) << k.levelFrame;
        const auto draws = ImageDraws(kEnemyPicture);
        ASSERT_EQ(draws.size(), static_cast<std::size_t>(2 * k.updatesPerPass));
        for (std::size_t i = 0; i < draws.size(); ++i)  // oldest first, the whole list each visit
            EXPECT_EQ(draws[i].x, i % 2 == 0 ? 10.0f : 30.0f);
    }
}

TEST_F(EnemyPass, DoubleVisitHalvesTheFramesToFire) {
    g().run.levelFrame = 6600;
    // Kind 3 fires in its 60th update. With two visits per pass, 29 passes make 58 updates, and
    // the thirtieth pass brings the shot.
    Parked(3, 100, 100);
    for (int i = 0; i < 29; ++i) zavok::EnemyPass(g().play);
    EXPECT_TRUE(g().lists.enemyBulletList.Empty());
    zavok::EnemyPass(g().play);  // updates 59 and 60
    EXPECT_EQ(g().lists.enemyBulletList.Size(), 1u);
}

TEST_F(EnemyPass, RemovedEnemyIsNotVisitedAgainInTheSameFrame) {
    g().run.levelFrame = 7000;
    TEnemy* e = Parked(1, 100, 100);
    // The first visit of the pass takes the age to 500 and removes the enemy. Frame 7000 has a
    // second visit, and the single draw shows that it passed the enemy by.
    e->age = 499;
    platform->TakeFrame();
    zavok::EnemyPass(g().play);
    EXPECT_FALSE(InList(e));
    EXPECT_EQ(ImageDraws(kEnemyPicture).size(), 1u);
}

// ---------------------------------------------------------------- fire

using EnemyFire = EnemyFixture;

TEST_F(EnemyFire, PathKindsFireOnceAtTheirUpdate) {
    struct Case {
        std::uint8_t kind;
        int fireAt;  // 0: never
    } cases[] = {{0, 200}, {3, 60}, {4, 60}, {5, 200}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
    const Curve c{{190, -60}, {427, 236}, {-44, 47}, {-58, 141}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        g().lists.enemyList.Clear();
        g().lists.enemyBulletList.Clear();
        TEnemy* e = OnCurve(k.kind, c);
        std::vector<int> firedAt;
        // 500 updates cover the whole life of the enemy, so a second shot, say at update 120 or
        // 400, would show up in firedAt.
        for (int n = 1; n <= 500; ++n) {
            // A shot is noticed by the growing list. Update is called directly and no bullet pass
            // runs, so a bullet stays where it was created and can be compared with the enemy.
            const auto before = g().lists.enemyBulletList.Size();
            e->Update(g().play);
            if (g().lists.enemyBulletList.Size() != before) {
                firedAt.push_back(n);
                const auto bullets = Bullets();
                const TEnemyBullet* b = bullets.back();
                EXPECT_EQ(b->kind, 1);
                EXPECT_EQ(b->x, e->x);  // from where the enemy is in that update
                EXPECT_EQ(b->y, e->y);
                EXPECT_EQ(b->dx, -5.0f);
            }
        }
        // The enemy took itself off the list at age 500, but no pass has collected it, so its link
        // can still be read.
        EXPECT_FALSE(Linked(e));
        EXPECT_EQ(firedAt, k.fireAt ? std::vector<int>{k.fireAt} : std::vector<int>{});
    }
}

// An enemy whose step ends at 160 or less fires and reverses. From 161.5 the steps give 160.5,
// then 159.5 with a shot, then three steps back to 162.5. From 159 it goes to 158 and turns, but
// the step back only reaches 159, still not beyond 160, so it turns and fires in every update and
// swings between the two.
TEST_F(EnemyFire, TurningEnemyFiresAsItTurns) {
    struct Case {
        const char* what;
        float startX, speed;
        int updates;
        std::vector<int> firedAt;
        float finalX;
    } cases[] = {
        {"from the wave script", 360, 1, 600, {200}, 560},
        {"just right of 160 + speed", 161.5f, 1, 5, {2}, 162.5f},
        {"at 160 + speed: turns at once", 161, 1, 3, {1}, 162},
        {"swings when the turned step stays left", 159, 1, 4, {1, 2, 3, 4}, 159},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        g().lists.enemyBulletList.Clear();
        TEnemy* e = TEnemy::CreateStraight(g().play, k.startX, 60, 10, k.speed, 1);
        std::vector<int> firedAt;
        for (int n = 1; n <= k.updates; ++n) {
            const auto before = g().lists.enemyBulletList.Size();
            e->Update(g().play);
            if (g().lists.enemyBulletList.Size() != before) {
                firedAt.push_back(n);
                const TEnemyBullet* b = Bullets().back();
                EXPECT_EQ(b->kind, 1);
                EXPECT_LE(b->x, 160.0f);
                // Equal positions mean that the enemy moves first and fires from its new place.
                EXPECT_EQ(b->x, e->x);
                EXPECT_EQ(b->y, 60.0f);
            }
        }
        EXPECT_EQ(firedAt, k.firedAt);
        EXPECT_EQ(e->x, k.finalX);
    }
    // Whole-number start and speed 1: the turn is at exactly 160.
    g().lists.enemyBulletList.Clear();
    // 440 - 280 * 1 = 160, so the turn and its shot come in the last of these updates.
    TEnemy* fromScript = TEnemy::CreateStraight(g().play, 440, 180, 10, 1.0f, 1);
    for (int n = 0; n < 280; ++n) fromScript->Update(g().play);
    ASSERT_EQ(Bullets().size(), 1u);
    EXPECT_EQ(Bullets()[0]->x, 160.0f);
}

// The test is for equality, not for passing the line. From 370 the 140th step of 1.5 lands on 160.
// From 371 the enemy goes from 161 to 159.5, and from 370.25 it goes from 160.25 to 158.75, so
// neither fires. These values are exact in a float, which makes the comparison reliable.
TEST_F(EnemyFire, StraightKind11FiresOnlyAtExactly160) {
    struct Case {
        float startX;
        int fireAt;  // 0: never
    } cases[] = {{370, 140}, {370.25f, 0}, {371, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.startX);
        g().lists.enemyBulletList.Clear();
        TEnemy* e = TEnemy::CreateStraight(g().play, k.startX, 200, 11, 1.5f, 7);
        std::vector<int> firedAt;
        for (int n = 1; n <= 500; ++n) {
            const auto before = g().lists.enemyBulletList.Size();
            e->Update(g().play);
            if (g().lists.enemyBulletList.Size() != before) firedAt.push_back(n);
        }
        EXPECT_FALSE(Linked(e));  // aged out
        EXPECT_EQ(firedAt, k.fireAt ? std::vector<int>{k.fireAt} : std::vector<int>{});
        if (k.fireAt) {
            const TEnemyBullet* b = Bullets()[0];
            // The diagonal bullet, which flies up and to the left, where kind 10 sends one
            // straight to the left.
            EXPECT_EQ(b->kind, 3);
            EXPECT_EQ(b->x, 160.0f);
            EXPECT_EQ(b->y, 200.0f);
            EXPECT_EQ(b->dx, -1.5f);
            EXPECT_EQ(b->dy, -1.5f);
        }
    }
}

TEST_F(EnemyFire, EnemyDestroyedBeforeItsTriggerNeverFires) {
    Parked(3, 100, 100);
    // Half way to the 60th update, at which kind 3 would fire.
    for (int i = 0; i < 30; ++i) zavok::EnemyPass(g().play);
    g().dragon.x = 100;  // the dragon flies into it
    g().dragon.y = 100;
    zavok::EnemyPass(g().play);
    ASSERT_TRUE(g().lists.enemyList.Empty());
    DragonAway();
    // Far beyond the update that would have fired, so a fire clock still running after the removal
    // would show.
    for (int i = 0; i < 100; ++i) zavok::EnemyPass(g().play);
    EXPECT_TRUE(g().lists.enemyBulletList.Empty());
}

TEST_F(EnemyFire, BulletFromTheEnemyPassMovesInTheSameFrame) {
    StartLevel();
    DragonAway();
    TEnemy* e = Parked(3, 200, 100);
    // One short of the shot, so the enemy update in the next Step fires it.
    e->fireClock = 59;
    ASSERT_TRUE(Step());
    ASSERT_EQ(Bullets().size(), 1u);
    // The enemy pass runs before the bullet pass in a frame. The bullet starts at 200 and moves 5
    // to the left before it is first drawn, so swapping the passes would show it at 200.
    EXPECT_EQ(Bullets()[0]->x, 195.0f);  // first seen one step from the enemy
    const auto draws = ImageDraws(kBulletPicture);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].x, 195.0f);
}

// ---------------------------------------------------------------- contact

using EnemyContact = EnemyFixture;

TEST_F(EnemyContact, TouchingEnemyIsRemovedAndHitsTheDragon) {
    // The fractions are dropped for the contact test, so the dragon counts as standing at (100,
    // 100).
    g().dragon.x = 100.7f;
    g().dragon.y = 100.2f;
    TEnemy* e = Parked(1, 104, 104);
    TEnemy* far = Parked(1, 250, 30);
    platform->TakeFrame();
    zavok::EnemyPass(g().play);
    EXPECT_FALSE(InList(e));
    EXPECT_TRUE(InList(far));
    EXPECT_EQ(ImageDraws(kEnemyPicture).size(), 2u);  // drawn before the test
    EXPECT_EQ(g().run.score, 0);                          // no points for a contact
    // The contact raises the hit and the same pass pays for it, so one life is gone and the hit is
    // back to 0.
    EXPECT_EQ(g().run.lives, 2);
    EXPECT_EQ(g().dragon.hit, 0);
    EXPECT_EQ(CountSound("Dragon_hit.wav"), 1);
    EXPECT_EQ(CountSound("Explo_Snd4.wav"), 0);
    ASSERT_EQ(g().lists.explosionList.Size(), 1u);
    const TExplosion* x = g().lists.explosionList.First();
    // The explosion takes the enemy's position, not the dragon's.
    EXPECT_EQ(x->x, 104.0f);
    EXPECT_EQ(x->y, 104.0f);
}

TEST_F(EnemyContact, TestedWithTheOutlineOfFrameZero) {
    const Picture& dragon = *g().assets.dragonStrip;
    const Picture& strip = *g().assets.enemyStrip;
    const int dx0 = 100, dy0 = 100;
    int checked = 0;
    for (int frame = 1; frame < 8; ++frame) {
        // Find a place where frame 0 and the enemy's own frame disagree.
        bool foundTouch = false, foundMiss = false;
        // Looks for up to two places per frame: one where frame 0 touches the dragon and the
        // enemy's own frame does not, and one the other way round. The search stops when both are
        // found.
        for (int oy = -16; oy <= 24 && !(foundTouch && foundMiss); ++oy)
            for (int ox = -16; ox <= 24 && !(foundTouch && foundMiss); ++ox) {
                const bool byPod = Overlap(dragon, 0, dx0, dy0, strip, 0, dx0 + ox, dy0 + oy);
                const bool byOwn = Overlap(dragon, 0, dx0, dy0, strip, frame, dx0 + ox, dy0 + oy);
                // Places where both outlines agree prove nothing, and one place of each sort is
                // enough.
                if (byPod == byOwn || (byPod ? foundTouch : foundMiss)) continue;
                SCOPED_TRACE(::testing::Message() << "frame " << frame << " at " << ox << "," << oy);
                // Each place is a trial of its own, so the enemy, hit and lives of the last one
                // must be cleared away first.
                g().lists.enemyList.Clear();
                g().dragon.hit = 0;
                g().run.lives = 3;
                g().dragon.x = static_cast<float>(dx0);
                g().dragon.y = static_cast<float>(dy0);
                // The overlaps above were worked out with the dragon's frame 0, so the live dragon
                // has to show it as well.
                g().dragon.frame = 0;
                TEnemy* e = Parked(1, dx0 + ox, dy0 + oy, frame);
                zavok::EnemyPass(g().play);
                // The enemy must go exactly when frame 0 touches, whatever its own picture would
                // say.
                EXPECT_EQ(InList(e), !byPod);
                (byPod ? foundTouch : foundMiss) = true;
                ++checked;
            }
    }
    // A frame may have no place where the outlines disagree. Without this check the test would
    // pass even if it had compared nothing at all.
    EXPECT_GT(checked, 0);
}

TEST_F(EnemyContact, DragonFrameAndTruncatedPositionsCount) {
    // The body picture in its current frame, both positions truncated toward zero.
    const Picture& dragon = *g().assets.dragonStrip;
    const Picture& strip = *g().assets.enemyStrip;
    for (int frame = 0; frame < dragon.frames; ++frame)
        for (int ox = -20; ox <= 24; ++ox) {
            g().lists.enemyList.Clear();
            g().dragon.hit = 0;
            g().dragon.frame = static_cast<std::uint8_t>(frame);
            g().dragon.x = 100.9f;
            g().dragon.y = 100.9f;
            // Starts one step to the right of where it is tested: for ox 0 it goes from 101.9 to
            // 100.9 and counts as 100. Rounding to the nearest pixel would give 101, and some of
            // the answers along the edge would change.
            TEnemy* e = TEnemy::CreateStraight(g().play, 100.0f + static_cast<float>(ox) + 1.9f, 108, 10, 1.0f, 1);
            // After its step of 1 the enemy stands at (100 + ox + 0.9, 108).
            zavok::EnemyPass(g().play);
            // The enemy carries picture 1, but the expected answer uses strip frame 0, as in the
            // test above.
            const bool touch = Overlap(dragon, frame, 100, 100, strip, 0, TruncToInt(100.9f + static_cast<float>(ox)), 108);
            ASSERT_EQ(InList(e), !touch) << frame << " " << ox;
        }
}

// Each contact is paid within its own enemy update. If the hit were settled once at the end of the
// pass, the two would merge and cost a single life.
TEST_F(EnemyContact, TwoContactsInOneFrameCostTwoLives) {
    g().dragon.x = 100;
    g().dragon.y = 100;
    Parked(1, 102, 102);
    Parked(2, 104, 103);
    zavok::EnemyPass(g().play);
    EXPECT_TRUE(g().lists.enemyList.Empty());
    EXPECT_EQ(g().run.lives, 1);
    EXPECT_EQ(CountSound("Dragon_hit.wav"), 2);
}

TEST_F(EnemyContact, PendingHitIsPaidByTheNextEnemyUpdate) {
    g().dragon.hit = 1;  // left by a bullet
    zavok::EnemyPass(g().play);    // empty list: stays pending
    EXPECT_EQ(g().dragon.hit, 1);
    EXPECT_EQ(g().run.lives, 3);
    // Far from the dragon: any enemy update pays a pending hit, whether or not that enemy touches
    // anything.
    Parked(1, 250, 30);
    zavok::EnemyPass(g().play);
    EXPECT_EQ(g().dragon.hit, 0);
    EXPECT_EQ(g().run.lives, 2);
}

TEST_F(EnemyContact, PendingHitStaysWhileNoEnemyIsUpdated) {
    g().dragon.x = 100;
    g().dragon.y = 100;
    TEnemyBullet::CreateLeft(g().play, 110, 104);
    zavok::EnemyBulletPass(g().play);
    EXPECT_EQ(g().dragon.hit, 1);
    // The payment sits in the enemy's update. With no enemy in the list, neither pass takes the
    // life, however often they run.
    for (int i = 0; i < 5; ++i) {
        zavok::EnemyPass(g().play);
        zavok::EnemyBulletPass(g().play);
    }
    EXPECT_EQ(g().dragon.hit, 1);
    EXPECT_EQ(g().run.lives, 3);
}

// ---------------------------------------------------------------- bullets

using BulletTest = EnemyFixture;

// Angled bullets fly at speed 2 with y growing downwards, so 90 points down and 45 gives 2 *
// 0.70710678 = 1.41421356 on both axes. The tolerance is for the sines and cosines that are not
// exactly 0 or 1 as computed.
TEST_F(BulletTest, CreatorsSetKindAndVelocity) {
    struct Case {
        const char* what;
        TEnemyBullet* b;
        int kind;
        float dx, dy;
    } cases[] = {
        {"left", TEnemyBullet::CreateLeft(g().play, 10, 20), 1, -5, 0},
        {"diagonal", TEnemyBullet::CreateDiagonal(g().play, 10, 20), 3, -1.5f, -1.5f},
        {"angled 0", TEnemyBullet::CreateAngled(g().play, 10, 20, 0), 2, 2, 0},
        {"angled 45", TEnemyBullet::CreateAngled(g().play, 10, 20, 45), 2, 1.41421356f, 1.41421356f},
        {"angled 90 (down)", TEnemyBullet::CreateAngled(g().play, 10, 20, 90), 2, 0, 2},
        {"angled 180", TEnemyBullet::CreateAngled(g().play, 10, 20, 180), 2, -2, 0},
        {"angled 270 (up)", TEnemyBullet::CreateAngled(g().play, 10, 20, 270), 2, 0, -2},
        {"angled 315", TEnemyBullet::CreateAngled(g().play, 10, 20, 315), 2, 1.41421356f, -1.41421356f},
        {"angled 360", TEnemyBullet::CreateAngled(g().play, 10, 20, 360), 2, 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.b->kind, c.kind) << c.what;
        EXPECT_EQ(c.b->x, 10.0f) << c.what;
        EXPECT_EQ(c.b->y, 20.0f) << c.what;
        EXPECT_NEAR(c.b->dx, c.dx, 1e-6) << c.what;
        EXPECT_NEAR(c.b->dy, c.dy, 1e-6) << c.what;
    }
    EXPECT_EQ(g().lists.enemyBulletList.Size(), 9u);
    // The entries of a braced list are evaluated in the order they are written, so the bullet of
    // the first case is also the first in the list.
    EXPECT_EQ(g().lists.enemyBulletList.First(), cases[0].b);
}

TEST_F(BulletTest, LeftBulletFrom160LastsThirtyTwoUpdates) {
    TEnemyBullet* b = TEnemyBullet::CreateLeft(g().play, 160, 100);
    // 31 steps of 5 take the bullet from 160 to 5. The next one reaches 0, which already counts as
    // off the screen.
    for (int i = 0; i < 31; ++i) zavok::EnemyBulletPass(g().play);
    ASSERT_FALSE(g().lists.enemyBulletList.Empty());
    EXPECT_EQ(b->x, 5.0f);
    platform->TakeFrame();
    zavok::EnemyBulletPass(g().play);
    EXPECT_TRUE(g().lists.enemyBulletList.Empty());
    const auto draws = ImageDraws(kBulletPicture);  // drawn at 0 in its last update
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].x, 0.0f);
}

// The position after the step decides, and touching a limit counts as outside. The boss's bullets
// live between x 30 and 290 and between y 50 and 190: from 288 a step of 2 reaches 290 and ends
// the bullet, while 33 - 2 = 31 lets it live. The other kinds go by the screen's edge: the
// diagonal one from y 2 stands at 0.5 and stays, from 1.5 it reaches 0 and goes.
TEST_F(BulletTest, BoxForBossBulletsAndScreenBoundsForAll) {
    struct Case {
        const char* what;
        int kind;  // 1 left, 2 angled, 3 diagonal
        float x, y;
        int angle;
        bool removed;  // after one update
    } cases[] = {
        {"boss bullet inside the box", 2, 100, 100, 0, false},
        {"boss bullet reaching x 290", 2, 288, 100, 0, true},
        {"boss bullet reaching x 30", 2, 32, 100, 180, true},
        {"boss bullet just inside at x 31", 2, 33, 100, 180, false},
        {"boss bullet reaching y 190", 2, 100, 188, 90, true},
        {"boss bullet reaching y 50", 2, 100, 52, 270, true},
        {"boss bullet made outside the box", 2, 16, 116, 45, true},
        {"left bullet ignores the box", 1, 20, 100, 0, false},
        {"left bullet reaching x 0", 1, 5, 100, 0, true},
        {"diagonal bullet near the top", 3, 100, 1.5f, 0, true},
        {"diagonal bullet still on screen", 3, 100, 2, 0, false},
        {"diagonal bullet near the left edge", 3, 1, 100, 0, true},
    };
    for (const auto& c : cases) {
        g().lists.enemyBulletList.Clear();
        g().lists.enemyBulletList.Collect();
        TEnemyBullet* b = c.kind == 1 ? TEnemyBullet::CreateLeft(g().play, c.x, c.y)
                          : c.kind == 2 ? TEnemyBullet::CreateAngled(g().play, c.x, c.y, c.angle)
                                        : TEnemyBullet::CreateDiagonal(g().play, c.x, c.y);
        const float nextX = b->x + b->dx, nextY = b->y + b->dy;  // b may be gone after the pass
        platform->TakeFrame();
        zavok::EnemyBulletPass(g().play);
        EXPECT_EQ(g().lists.enemyBulletList.Empty(), c.removed) << c.what;
        const auto draws = ImageDraws(kBulletPicture);  // drawn even when removed
        ASSERT_EQ(draws.size(), 1u) << c.what;
        EXPECT_EQ(draws[0].x, nextX) << c.what;
        EXPECT_EQ(draws[0].y, nextY) << c.what;
        // A further pass must draw nothing, which shows that the bullet has left the list for
        // good.
        if (c.removed) {
            platform->TakeFrame();
            zavok::EnemyBulletPass(g().play);
            EXPECT_TRUE(ImageDraws(kBulletPicture).empty()) << c.what;
        }
    }
}

// The dragon's hit is a mark and not a count: two bullets in one pass set it to 1 and later cost
// one life, where two enemies touching in one pass cost two.
TEST_F(BulletTest, TwoBulletsTouchingInOneFrameLeaveOneHit) {
    g().dragon.x = 100;
    g().dragon.y = 100;
    TEnemyBullet::CreateLeft(g().play, 109, 104);
    TEnemyBullet::CreateDiagonal(g().play, 106, 107);
    TEnemyBullet* miss = TEnemyBullet::CreateLeft(g().play, 250, 30);
    platform->TakeFrame();
    zavok::EnemyBulletPass(g().play);
    EXPECT_EQ(g().lists.enemyBulletList.Size(), 1u);
    EXPECT_EQ(g().lists.enemyBulletList.First(), miss);
    EXPECT_EQ(g().dragon.hit, 1);
    EXPECT_TRUE(platform->started.empty());  // the sound comes when the hit is paid
    // All three bullets are drawn, the two that touched and were removed included.
    EXPECT_EQ(ImageDraws(kBulletPicture).size(), 3u);
    DragonAway();
    // Stands far from the dragon. It is there because a pending hit is only paid when some enemy
    // is updated.
    Parked(1, 250, 200);
    zavok::EnemyPass(g().play);
    EXPECT_EQ(g().run.lives, 2);
    EXPECT_EQ(g().dragon.hit, 0);
}

// ---------------------------------------------------------------- timetable

// What one row of the timetable creates.
struct Spawned {
    // The level frame as WaveScript leaves it after the call that created the enemy.
    int frame;
    bool straight;
    int kind;
    int p[8];  // path: start, control 1, end, control 2 (creator's order)
    float x, y, speed;
    int picture;
    // Compares every field, the floats exactly. That works because no enemy has moved yet and the
    // values are still those of the table.
    bool operator==(const Spawned&) const = default;
};

// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of
// Spawned. Without it a failed comparison would print raw bytes.
void PrintTo(const Spawned& s, std::ostream* os) {
    *os << "frame " << s.frame << (s.straight ? " straight" : " path") << " kind " << s.kind << " pts";
    for (int v : s.p) *os << ' ' << v;
    *os << " x " << s.x << " y " << s.y << " speed " << s.speed << " picture " << s.picture;
}

// The level's waves, written as waves.
std::vector<Spawned> ExpectedEnemies() {
    struct PathWave {
        std::vector<int> frames;
        int kind;
        // Not the order of Curve above: the end comes before control 2, so p[2] and p[3] are
        // control 1, and p[4] and p[5] are the end.
        int p[8];  // start, control 1, end, control 2
        int picture;
        // 0 means that no frame differs, which works because no wave has a row at frame 0.
        int otherCtrl1Frame;  // this frame has control 1 = (-100, 3)
    };
    // Both ends belong to the result when the step hits them: every(100, 300, 25) gives nine
    // frames, 100 and 300 among them.
    const auto every = [](int a, int b, int s) {
        std::vector<int> v;
        for (int f = a; f <= b; f += s) v.push_back(f);
        return v;
    };
    // Steps of 50 with 550 left out, so the frames have to be listed by hand.
    const std::vector<int> w2 = {450, 500, 600, 650, 700};
    const PathWave waves[] = {
        {every(100, 300, 25), 0, {704, 19, -169, 3, 701, 150, -197, 194}, 0, 150},
        {w2, 1, {552, 8, 293, 5, -55, 105, 339, 249}, 0, 0},
        {w2, 2, {549, 171, 280, 263, -34, 72, 181, -13}, 0, 0},
        {every(900, 1200, 25), 3, {190, -60, 427, 236, -58, 141, -44, 47}, 1, 0},
        {every(1200, 1500, 50), 5, {-60, 48, 396, -7, -52, 147, 320, 259}, 1, 0},
        {every(1600, 1900, 50), 6, {68, -66, 100, 250, 502, 245, 436, 8}, 2, 0},
        {every(2000, 2300, 50), 7, {450, 20, -42, 4, 450, 63, -44, 70}, 3, 0},
        {every(2350, 2650, 50), 7, {453, 90, -39, 100, 453, 130, -41, 120}, 3, 0},
        {every(2750, 3050, 50), 8, {396, 13, 195, 49, -26, 6, 237, 361}, 3, 0},
        {every(2750, 3050, 50), 8, {405, 198, 204, 162, -17, 155, 246, -150}, 3, 0},
        {every(3150, 3500, 25), 9, {34, -62, 29, 273, 278, -86, 300, 179}, 4, 0},
        {every(3600, 3900, 50), 9, {385, 32, 95, 26, -45, 106, 273, 191}, 5, 0},
        {every(3600, 3900, 50), 9, {401, 106, 111, 202, -29, 32, 289, 37}, 5, 0},
        {every(3900, 4200, 50), 9, {153, -48, 151, 51, -27, 142, 173, 142}, 6, 0},
        {every(4300, 4600, 50), 9, {-52, 28, 103, 24, 303, 106, 199, 47}, 2, 0},
        {every(4300, 4600, 50), 9, {-58, 141, 97, 155, 297, -17, 293, 192}, 2, 0},
        {every(4700, 5100, 50), 9, {364, 102, 262, 198, -20, 130, 107, 1}, 2, 0},
        {every(4700, 5100, 50), 9, {363, 134, 261, 38, -21, 106, 106, 235}, 2, 0},
        {{5200, 5250, 5300, 5350, 5400, 5450, 5550, 5600, 5650}, 9, {333, 25, 43, 15, 339, 121, 38, 132}, 0, 0},
        {every(5200, 5600, 50), 9, {-9, 25, 281, 15, -15, 121, 286, 132}, 0, 0},
        {{5700, 5750, 5800, 5850, 5950, 6000, 6050, 6100}, 0, {704, 19, -169, 3, 701, 132, -197, 194}, 3, 5750},
        {every(5700, 6100, 50), 5, {-60, 48, 396, -7, -52, 137, 220, 259}, 3, 0},
    };
    std::vector<Spawned> out;
    for (const auto& w : waves)
        for (int f : w.frames) {
            Spawned s{f, false, w.kind, {}, 0, 0, 0, w.picture};
            for (int i = 0; i < 8; ++i) s.p[i] = w.p[i];
            // Only the x of control 1 changes; its y is 3 in these waves anyway.
            if (f == w.otherCtrl1Frame) s.p[2] = -100;
            out.push_back(s);
        }
    // Three enemies at each of the five frames from 6200 to 6400, each group starting 20 further
    // to the right. The heights stand in the order in which the table creates them, which the
    // stable sort below keeps.
    for (float y : {120.0f, 60.0f, 180.0f})
        for (int i = 0; i < 5; ++i)
            out.push_back({6200 + 50 * i, true, 10, {}, 360.0f + 20.0f * static_cast<float>(i), y, 1.0f, 1});
    // From 370 in steps of 1.5 these land exactly on 160, the one place where kind 11 fires.
    for (int f : {650, 1050, 1650, 2050, 2650, 3050, 3650, 4050, 4650})
        out.push_back({f, true, 11, {}, 370, 200, 1.5f, 7});
    // Rows that share a frame fire in table order: sort by frame, keeping it.
    std::stable_sort(out.begin(), out.end(), [](const Spawned& a, const Spawned& b) { return a.frame < b.frame; });
    return out;
}

Spawned Describe(int frame, const TEnemy& e) {
    // Kinds from 10 up are the straight ones. Their curve fields are expected to be 0, to match
    // the empty p of the expected rows.
    const bool straight = e.kind >= 10;
    Spawned s{frame, straight, e.kind, {e.startX, e.startY, e.ctrl1X, e.ctrl1Y, e.endX, e.endY, e.ctrl2X, e.ctrl2Y},
              e.x, e.y, e.speed, e.frame};
    return s;
}

// Runs WaveScript on its own. No pass moves or removes an enemy in between, so the list only
// grows, and the enemies of a frame are those behind the size taken before the call.
class WaveScriptTest : public EnemyFixture {
protected:
    // Runs the timetable up to the given frame without updating anything;
    // returns what each frame created, and the frames that drew a random number.
    std::vector<Spawned> RunTo(int lastFrame, std::vector<int>* randomFrames = nullptr) {
        std::vector<Spawned> out;
        // WaveScript itself advances levelFrame before it picks its rows. To see frame f, a test
        // therefore leaves the counter at f - 1.
        for (int f = g().run.levelFrame + 1; f <= lastFrame; ++f) {
            const auto before = g().lists.enemyList.Size();
            const auto rngBefore = g().rng.State();
            zavok::WaveScript(g().play);
            EXPECT_EQ(g().run.levelFrame, f);
            std::size_t i = 0;
            g().lists.enemyList.ForEach([&](const TEnemy& e) {
                if (i++ >= before) out.push_back(Describe(f, e));
            });
            if (randomFrames && g().rng.State() != rngBefore) {
                // Count the numbers drawn in this frame.
                Random probe;
                // Starts a second generator from the saved state and steps it until it has caught
                // up with the game's; the number of steps is the number of draws. The limit of 10
                // keeps a state that is never met from looping for ever.
                probe.Seed(rngBefore);
                int draws = 0;
                while (probe.State() != g().rng.State() && draws < 10) {
                    probe.Next64();
                    ++draws;
                }
                // A frame that draws twice is listed twice, so an extra draw shows up in the
                // comparison.
                for (int k = 0; k < draws; ++k) randomFrames->push_back(f);
            }
        }
        return out;
    }
};

using WaveScriptTable = WaveScriptTest;

TEST_F(WaveScriptTable, WholeTimetableRowByRow) {
    std::vector<int> randomFrames;
    // The last row is at 6400; running on to 7000 shows that nothing else is created after it.
    const auto got = RunTo(7000, &randomFrames);
    const auto want = ExpectedEnemies();
    // Guards the expectation itself: 177 path enemies and 24 straight ones. A slip in the waves
    // above would show here before the rows are compared.
    ASSERT_EQ(want.size(), 201u);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "creation " << i;
    int path = 0, straight = 0;
    for (const auto& s : got) (s.straight ? straight : path)++;
    EXPECT_EQ(path, 177);
    EXPECT_EQ(straight, 24);
    // One random height per item row: 5 items.
    EXPECT_EQ(randomFrames, (std::vector<int>{450, 1200, 2750, 3900, 5250}));
    // The straight enemies are yellow and tougher; path enemies start at (0, 0).
    g().lists.enemyList.ForEach([](const TEnemy& e) {
        EXPECT_EQ(e.hitPoints, e.kind >= 10 ? 5 : 2);
        EXPECT_EQ(e.tintBlue, e.kind >= 10 ? 0 : 255);
        if (e.kind < 10) {
            EXPECT_EQ(e.x + e.y, 0.0f);
        }
    });
}

TEST_F(WaveScriptTable, ItemsComeWithARandomHeight) {
    struct Case {
        int frame, kind;
    } cases[] = {{450, 0}, {1200, 1}, {2750, 1}, {3900, 0}, {5250, 1}};
    for (const auto& c : cases) {
        g().run.levelFrame = c.frame - 1;
        // A copy of the generator, taken before the call, foretells the height: it draws from the
        // same range, and afterwards both must be in the same state. An additional draw in
        // WaveScript would shift every random number that follows.
        Random shadow = g().rng;
        const int y = shadow.Int(20, 190);
        const auto items = g().lists.itemList.Size();
        zavok::WaveScript(g().play);
        EXPECT_EQ(g().rng.State(), shadow.State()) << c.frame;  // exactly one number drawn
        ASSERT_EQ(g().lists.itemList.Size(), items + 1) << c.frame;
        TItem* last = nullptr;
        // ForEach goes in list order, so what is left in last is the newest item.
        g().lists.itemList.ForEach([&](const TItem& it) { last = const_cast<TItem*>(&it); });
        EXPECT_EQ(last->kind, c.kind);
        EXPECT_EQ(last->x, 380.0f);
        EXPECT_EQ(last->y, static_cast<float>(y));
    }
}

// Some frames are gaps: 550 is left out of both waves around it, 5500 and 5900 of one of the two,
// and 6401 comes after the last row. A straight enemy shows 0 as its start x because it has no
// curve.
TEST_F(WaveScriptTable, FramesSharedByWavesFireInTableOrder) {
    struct Case {
        int frame;
        std::vector<int> kinds;     // in creation order
        std::vector<int> startXs;
    } cases[] = {
        {450, {1, 2}, {552, 549}},
        {550, {}, {}},
        {650, {1, 2, 11}, {552, 549, 0}},
        {1200, {3, 5}, {190, -60}},
        {5500, {9}, {-9}},
        {5900, {5}, {-60}},
        {6200, {10, 10, 10}, {0, 0, 0}},
        {6401, {}, {}},
    };
    for (const auto& c : cases) {
        g().lists.enemyList.Clear();
        g().run.levelFrame = c.frame - 1;
        const auto got = RunTo(c.frame);
        std::vector<int> kinds, startXs;
        for (const auto& s : got) {
            kinds.push_back(s.kind);
            startXs.push_back(s.p[0]);
        }
        EXPECT_EQ(kinds, c.kinds) << c.frame;
        EXPECT_EQ(startXs, c.startXs) << c.frame;
    }
}

TEST_F(WaveScriptTable, StraightRowsAtTheirPlaces) {
    struct Case {
        int frame;
        float x;
    } cases[] = {{6200, 360}, {6300, 400}, {6400, 440}};
    for (const auto& c : cases) {
        g().lists.enemyList.Clear();
        g().run.levelFrame = c.frame - 1;
        const auto got = RunTo(c.frame);
        ASSERT_EQ(got.size(), 3u);
        const float ys[] = {120, 60, 180};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[static_cast<std::size_t>(i)].x, c.x) << c.frame;
            EXPECT_EQ(got[static_cast<std::size_t>(i)].y, ys[i]) << c.frame;
            EXPECT_EQ(got[static_cast<std::size_t>(i)].speed, 1.0f);
            EXPECT_EQ(got[static_cast<std::size_t>(i)].picture, 1);
        }
    }
}

// At 150 and 5750 control 1 has x -100 instead of -169, and the rows to either side keep the usual
// value.
TEST_F(WaveScriptTable, OneRowOfWaves1And21HasAnotherControlPoint) {
    struct Case {
        int frame;
        int ctrl1X;
        int endY;
        int picture;
    } cases[] = {{125, -169, 150, 0}, {150, -100, 150, 0}, {175, -169, 150, 0},
                 {5700, -169, 132, 3}, {5750, -100, 132, 3}, {5800, -169, 132, 3}};
    for (const auto& c : cases) {
        g().lists.enemyList.Clear();
        g().run.levelFrame = c.frame - 1;
        const auto got = RunTo(c.frame);
        // Frames from 5700 on create a second enemy of kind 5 as well. The wave tested here comes
        // first in the table, so got[0] is the right one.
        ASSERT_GE(got.size(), 1u) << c.frame;
        EXPECT_EQ(got[0].kind, 0);
        EXPECT_EQ(got[0].p[2], c.ctrl1X) << c.frame;
        EXPECT_EQ(got[0].p[3], 3) << c.frame;
        EXPECT_EQ(got[0].p[5], c.endY) << c.frame;
        EXPECT_EQ(got[0].picture, c.picture) << c.frame;
    }
}

TEST_F(WaveScriptTable, NewGameRestartsFromFrameOne) {
    RunTo(700);
    ASSERT_FALSE(g().lists.enemyList.Empty());
    g().Enter(Screen::Level);
    // Reset by hand, because no level loop runs between Enter and the direct calls of WaveScript.
    g().flow.frameLeft = false;
    EXPECT_EQ(g().run.levelFrame, 0);
    // Up to frame 130 only the rows at 100 and 125 are due. A timetable that went on from frame
    // 700 would create neither.
    const auto got = RunTo(130);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].frame, 100);
    EXPECT_EQ(got[1].frame, 125);
}

TEST_F(WaveScriptTable, CreatedInTheLevelLoopAndFirstMovedNextFrame) {
    // The first Step reaches frame 99, which has no row, and the second reaches 100. The enemy
    // pass of that frame is over before the row is created, so the enemy stays at 0 and is not
    // drawn until the third Step puts it on the start of its curve.
    g().run.levelFrame = 98;
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().run.levelFrame, 99);
    EXPECT_TRUE(g().lists.enemyList.Empty());
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().lists.enemyList.Size(), 1u);
    EXPECT_EQ(g().lists.enemyList.First()->x, 0.0f);  // not yet updated
    EXPECT_TRUE(ImageDraws(kEnemyPicture).empty());
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().lists.enemyList.First()->x, 704.0f);
    EXPECT_EQ(g().lists.enemyList.First()->y, 19.0f);
}

}  // namespace
}  // namespace zavok

namespace zavok {
namespace {

// Waves expand into rows in the order of their frames; rows that share a
// frame keep the order of their waves.
TEST(Waves, ExpandInFrameOrderKeepingTheWavesOrder) {
    const Path p{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // At frame 100 the path row stands before the item, as the waves are listed, and at 150 it
    // stands before the straight row. The straight wave leaves out 100, and its x grows by row and
    // not by frame: 360 at 50, then 380 and not 400 at 150. The other control point applies to
    // frame 150 alone.
    const std::vector<SpawnRow> rows = Expand({
        OtherCtrl1At(PathWave(1, p, 0, Every(100, 200, 50)), 150, {-100, 3}),
        ItemAt(100, 380.0f, 2),
        StraightWave(10, 360.0f, 60.0f, 1.0f, 1, Every(50, 150, 50, {100}), 20.0f),
    });
    struct Want {
        std::int32_t frame;
        Spawn creator;
        int kind;
        float x;
        int ctrl1X;
    } want[] = {
        {50, Spawn::Straight, 10, 360.0f, 0}, {100, Spawn::Path, 1, 0.0f, 3},
        {100, Spawn::Item, 2, 380.0f, 0},     {150, Spawn::Path, 1, 0.0f, -100},
        {150, Spawn::Straight, 10, 380.0f, 0}, {200, Spawn::Path, 1, 0.0f, 3},
    };
    // Must stop the test on a mismatch, since the loop indexes want by the number of rows.
    ASSERT_EQ(rows.size(), std::size(want));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].frame, want[i].frame);
        EXPECT_EQ(rows[i].creator, want[i].creator);
        EXPECT_EQ(rows[i].kind, want[i].kind);
        EXPECT_EQ(rows[i].x, want[i].x);
        EXPECT_EQ(rows[i].path.ctrl1.x, want[i].ctrl1X);
    }
    EXPECT_EQ(rows[1].path.end.x, 7);  // the path is kept in the curve's order
}

TEST(Waves, TheFirstLevelHasItsTwoHundredAndSixRows) {
    const std::vector<SpawnRow>& rows = LevelOne().timetable;
    // The 201 enemies and 5 items that the timetable tests above find one by one.
    EXPECT_EQ(rows.size(), 206u);
    // Equal neighbours pass this check, as they must: several waves have rows at the same frame.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const SpawnRow& a, const SpawnRow& b) { return a.frame < b.frame; }));
}

}  // namespace
}  // namespace zavok
