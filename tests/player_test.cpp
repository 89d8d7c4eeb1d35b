// The player: the dragon (steering, fire, hits, the death fall, the score
// stage) and its shots (flight, reach, hits on enemies and on the boss).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/picture.h"

namespace zavok {
namespace {

// Names under which the headless platform records pictures and sounds; the counts below look them
// up by these strings.
constexpr const char* kSpark = "SparkGFX.png";
constexpr const char* kFlame = "flame.png";
constexpr const char* kFireSnd = "Dragon_fire3.wav";
constexpr const char* kHitSnd = "Dragon_hit.wav";
constexpr const char* kExploSnd = "Explo_Snd4.wav";
constexpr const char* kBossHitSnd = "bosshit_snd.wav";

struct Spot {
    int x, y;
};

// The first shot position near a target at (tx, ty) for which `fits` holds.
// The art is redrawn from time to time, so the tests look the places up in
// the loaded outlines instead of knowing them by heart.
std::optional<Spot> FindSpot(int tx, int ty, int reach, const std::function<bool(int, int)>& fits) {
    // Tries a square of 2 x reach + 1 places a side, 33 x 33 for a reach of 16, row by row. The
    // result is the topmost fitting place and the leftmost in its row, not the one nearest to the
    // target.
    for (int oy = -reach; oy <= reach; ++oy)
        for (int ox = -reach; ox <= reach; ++ox)
            if (fits(tx + ox, ty + oy)) return Spot{tx + ox, ty + oy};
    // Nothing fits within reach. The tests assert on this, so art that offers no such place fails
    // them openly.
    return std::nullopt;
}

// Runs one pass at a time: a dragon frame makes shots but does not move them, and a shot frame
// leaves the dragon as it is. A test of one side can therefore set the other side's fields by hand
// and count on them staying put.
class PlayerTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLevel();
    }

    void Hold(int key, bool down = true) { platform->KeyEvent(key, down); }

    void DragonFrame() {
        platform->TakeFrame();
        TakeInput();
        zavok::DragonPass(g().play);
    }

    void ShotFrame() {
        platform->TakeFrame();
        TakeInput();
        zavok::PlayerShotPass(g().play, g().lists.playerShotList);
    }

    // A flame that stays where it is put for its next update (its speed
    // grows back to 0 at the start of the update).
    TPlayerShot* StillShot(float x, float y) {
        TPlayerShot* s = TPlayerShot::CreateShot(g().play, x, y, ShotColour{255, 100, 50});
        // A shot gains 0.15 speed at the start of an update, so -0.15 becomes 0 and the place
        // given is the place tested. It works for one update; in the next the shot would drift
        // 0.15 to the right.
        s->dx = -0.15f;
        return s;
    }

    // Builds the enemy field by field, so that its hit points and frame are known. It starts with
    // full blue because a hit sets tintBlue to 0, which makes the hit visible. The list takes it
    // over, and the returned pointer must not be used once the enemy has been destroyed.
    TEnemy* AddEnemy(float x, float y, int hitPoints, int frame = 0) {
        auto* e = new TEnemy;
        e->x = x;
        e->y = y;
        e->hitPoints = hitPoints;
        e->frame = frame;
        e->tintBlue = 255;
        e->AddTo(g().lists.enemyList);
        return e;
    }

    // Works out independently of the shot pass whether the spark touches. It takes whole pixels,
    // so callers pass positions already truncated.
    bool SparkOnEnemy(int sx, int sy, int ex, int ey, int frame = 0) {
        return Overlap(*g().assets.spark, 0, sx, sy, *g().assets.enemyStrip, frame, ex, ey);
    }
    // Uses the boss's current position and its first frame, so a place found with it is good until
    // the boss moves.
    bool OnBoss(const Picture& p, int sx, int sy) {
        return Overlap(p, 0, sx, sy, *g().assets.ballMon, 0, g().boss.x, g().boss.y);
    }

    std::vector<DrawOp> Draws(const std::string& name) const { return ImageDraws(name); }
};

// ---------------------------------------------------------------- motion --

using DragonMotion = PlayerTest;

TEST_F(DragonMotion, GlidesToAStopWithNothingHeld) {
    g().dragon.x = 100;
    g().dragon.speedX = 2.0f;
    // The step is made with the old speed, which is then multiplied by 0.91: 2.0, then 1.82, then
    // 1.6562 and so on. The tolerance covers the rounding of differences taken near 100.
    const float expected[] = {2.0f, 1.82f, 1.6562f, 1.507142f};
    for (float step : expected) {
        const float before = g().dragon.x;
        DragonFrame();
        EXPECT_NEAR(g().dragon.x - before, step, 1e-4f);
    }
    EXPECT_EQ(g().dragon.y, 120.0f);
}

TEST_F(DragonMotion, HeldDirectionsThrustAndOppositesCancel) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        float speedX, speedY;  // before damping
    } cases[] = {
        {"right", {vk::Right}, 0.2f, 0},
        {"left", {vk::Left}, -0.2f, 0},
        {"up", {vk::Up}, 0, -0.2f},
        {"down", {vk::Down}, 0, 0.2f},
        {"left and right", {vk::Left, vk::Right}, 0, 0},
        {"up and right", {vk::Up, vk::Right}, 0.2f, -0.2f},
    };
    for (const auto& c : cases) {
        g().dragon.x = 100;
        g().dragon.y = 100;
        // Speed carries over between frames, so without this reset one case would glide into the
        // next.
        g().dragon.speedX = g().dragon.speedY = 0;
        for (int k : c.keys) Hold(k);
        DragonFrame();
        for (int k : c.keys) Hold(k, false);
        EXPECT_NEAR(g().dragon.x, 100 + c.speedX, 1e-5f) << c.what;
        EXPECT_NEAR(g().dragon.y, 100 + c.speedY, 1e-5f) << c.what;
        // The thrust of 0.2 moves the dragon in the same frame and is damped afterwards, leaving
        // 0.2 x 0.91 = 0.182. On a diagonal both axes get the full 0.2, and opposite keys add up
        // to nothing.
        EXPECT_FLOAT_EQ(g().dragon.speedX, c.speedX * 0.91f) << c.what;
        EXPECT_FLOAT_EQ(g().dragon.speedY, c.speedY * 0.91f) << c.what;
    }
}

TEST_F(DragonMotion, JoypadAxesCountOnlyAtTheirEnds) {
    platform->Input().joyPresent = true;
    // An axis works like a key: exactly 1 or -1 gives the full 0.2 of thrust, and even 0.999 gives
    // none.
    struct Case {
        int axis;
        float value;
        float speedX, speedY;  // before damping
    } cases[] = {
        {0, 1.0f, 0.2f, 0},  {0, -1.0f, -0.2f, 0}, {0, 0.99f, 0, 0},  {0, -0.99f, 0, 0},
        {1, 1.0f, 0, 0.2f},  {1, -1.0f, 0, -0.2f}, {1, 0.99f, 0, 0},  {1, -0.999f, 0, 0},
    };
    for (const auto& c : cases) {
        g().dragon.x = g().dragon.y = 100;
        g().dragon.speedX = g().dragon.speedY = 0;
        platform->Input().joyAxes = {0, 0};
        platform->Input().joyAxes[static_cast<std::size_t>(c.axis)] = c.value;
        DragonFrame();
        EXPECT_FLOAT_EQ(g().dragon.speedX, c.speedX * 0.91f) << c.axis << " at " << c.value;
        EXPECT_FLOAT_EQ(g().dragon.speedY, c.speedY * 0.91f) << c.axis << " at " << c.value;
    }
    // Keyboard and joypad pushing the same way count once.
    platform->Input().joyAxes = {1.0f, 0};
    g().dragon.speedX = 0;
    Hold(vk::Right);
    DragonFrame();
    // One thrust of 0.2, not 0.4, although key and joypad both push to the right.
    EXPECT_FLOAT_EQ(g().dragon.speedX, 0.2f * 0.91f);
}

TEST_F(DragonMotion, ScreenBounds) {
    // The corner may lie from 0 to 296 across and from 0 to 192 down, ends included. Values
    // outside are set to the end itself, values inside are left untouched, even 0.01 and 295.9.
    struct Case {
        float x, y, wantX, wantY;
    } cases[] = {
        {0.0f, 0.0f, 0, 0},        {-3.5f, -0.5f, 0, 0},    {0.01f, 0.01f, 0.01f, 0.01f},
        {296.0f, 192.0f, 296, 192}, {296.5f, 192.1f, 296, 192}, {295.9f, 191.9f, 295.9f, 191.9f},
    };
    for (const auto& c : cases) {
        g().dragon.x = c.x;
        g().dragon.y = c.y;
        g().dragon.speedX = g().dragon.speedY = 0;
        DragonFrame();
        EXPECT_EQ(g().dragon.x, c.wantX) << c.x;
        EXPECT_EQ(g().dragon.y, c.wantY) << c.y;
    }
    // The bounds hold the position, not the speed.
    g().dragon.x = 295;
    // 295 + 5 would be 300 and is held at 296, while the speed goes on to 5 x 0.91 = 4.55.
    g().dragon.speedX = 5;
    DragonFrame();
    EXPECT_EQ(g().dragon.x, 296.0f);
    EXPECT_FLOAT_EQ(g().dragon.speedX, 5 * 0.91f);
}

TEST_F(DragonMotion, RightEdgeHoldsForSevenFramesAfterTurningLeft) {
    g().dragon.x = 280;
    Hold(vk::Right);
    // Long enough for the speed to settle where thrust and damping balance: 0.91 x (s + 0.2) = s
    // gives s = 0.182 / 0.09, about 2.02.
    for (int i = 0; i < 200; ++i) DragonFrame();
    EXPECT_EQ(g().dragon.x, 296.0f);
    EXPECT_NEAR(g().dragon.speedX, 2.02f, 0.01f);

    Hold(vk::Right, false);
    Hold(vk::Left);
    // The stored speed has to be used up first. From 2.02 the steps are about 1.82, 1.46, 1.13,
    // 0.83, 0.55, 0.30 and 0.07, still to the right and held by the edge; the eighth is -0.13 and
    // moves the dragon off it.
    for (int frame = 1; frame <= 7; ++frame) {
        DragonFrame();
        EXPECT_EQ(g().dragon.x, 296.0f) << "frame " << frame;
    }
    DragonFrame();
    EXPECT_LT(g().dragon.x, 296.0f);
}

TEST_F(DragonMotion, RightEdgeReleasedStaysThere) {
    g().dragon.x = 280;
    Hold(vk::Right);
    for (int i = 0; i < 200; ++i) DragonFrame();
    Hold(vk::Right, false);
    for (int i = 0; i < 300; ++i) {
        DragonFrame();
        ASSERT_EQ(g().dragon.x, 296.0f) << i;
        // Damping shrinks the speed towards 0 without changing its sign, so nothing pushes the
        // dragon back from the edge.
        ASSERT_GE(g().dragon.speedX, 0.0f);
    }
}

// ------------------------------------------------------ drawing and wing --

using DragonLook = PlayerTest;

TEST_F(DragonLook, DrawnWithLastFramesValuesTurnedAndTinted) {
    g().dragon.x = 100;
    g().dragon.y = 80;
    g().dragon.speedX = 3;
    g().dragon.angle = 30;
    g().dragon.frame = 1;
    g().dragon.wingFrame = 2;
    g().dragon.tintG = 10;
    g().dragon.tintB = 20;
    // The wing clock reads the present, so the wing keeps frame 2 in this pass.
    g().dragon.wingClock = static_cast<std::int32_t>(platform->Millis());
    DragonFrame();

    std::vector<DrawOp> ops;
    for (const auto& d : platform->draws)
        if (d.kind == DrawOp::Image) ops.push_back(d);
    // Two pictures, the body first and the wing over it; the count is checked before both are
    // indexed.
    ASSERT_EQ(ops.size(), 2u);
    const DrawOp& body = ops[0];
    const DrawOp& wing = ops[1];
    EXPECT_EQ(body.Name(), "DragonStrip.png");
    EXPECT_EQ(body.frame, 1);
    EXPECT_EQ(body.x, 100.0f);
    EXPECT_EQ(body.y, 80.0f);
    EXPECT_EQ(body.state.rotation, 30.0f);
    EXPECT_EQ(body.state.r, 255);
    EXPECT_EQ(body.state.g, 10);
    EXPECT_EQ(body.state.b, 20);
    EXPECT_EQ(wing.Name(), "Wings_Red_Strip.png");
    EXPECT_EQ(wing.frame, 2);
    EXPECT_EQ(wing.x, 100.0f);
    EXPECT_EQ(wing.y, 80.0f);
    EXPECT_EQ(wing.state.rotation, 30.0f);
    // The wing turns with the body but does not take its tint: the sum 765 is three full channels.
    EXPECT_EQ(wing.state.r + wing.state.g + wing.state.b, 765);

    EXPECT_EQ(platform->State().rotation, 0.0f);
    EXPECT_EQ(platform->State().r + platform->State().g + platform->State().b, 765);
    // The draw above was at 100, and the move of 3 came after it. The same order explains why the
    // body was drawn with frame 1 although the pass then sets frame 0.
    EXPECT_EQ(g().dragon.x, 103.0f);
    EXPECT_EQ(g().dragon.frame, 0);  // fire not held
}

TEST_F(DragonLook, WingMovesWhenTheClockIsPastItsDelay) {
    // 3 is the last wing frame, so the next advance has to wrap.
    g().dragon.wingFrame = 3;
    g().dragon.wingClock = static_cast<std::int32_t>(platform->Millis());
    platform->AdvanceClock(25);  // exactly the delay: not yet
    DragonFrame();
    EXPECT_EQ(g().dragon.wingFrame, 3);
    // Now 26 milliseconds have passed since the stamp. The pass before did not advance and so left
    // the clock alone; a new stamp there would have started the wait again.
    platform->AdvanceClock(1);
    DragonFrame();
    EXPECT_EQ(g().dragon.wingFrame, 0);  // 3 wraps to 0
    EXPECT_EQ(g().dragon.wingClock, static_cast<std::int32_t>(platform->Millis()));
    DragonFrame();  // the clock did not move since
    EXPECT_EQ(g().dragon.wingFrame, 0);
    platform->AdvanceClock(26);
    DragonFrame();
    EXPECT_EQ(g().dragon.wingFrame, 1);
}

TEST_F(DragonLook, TintClimbsBackToFullAndStops) {
    struct Case {
        // One step per frame up to 255. The fields are bytes, so without the stop 255 + 1 would
        // wrap to 0 and the dragon would turn red again.
        std::uint8_t before, after;
    } cases[] = {{0, 1}, {128, 129}, {254, 255}, {255, 255}};
    for (const auto& c : cases) {
        g().dragon.tintG = c.before;
        g().dragon.tintB = c.before;
        DragonFrame();
        EXPECT_EQ(g().dragon.tintG, c.after) << int(c.before);
        EXPECT_EQ(g().dragon.tintB, c.after) << int(c.before);
    }
}

// ------------------------------------------------------------------ fire --

using DragonFire = PlayerTest;

// The frames (counted from 1) in which shots appeared, and how many.
std::vector<std::pair<int, std::size_t>> FireFrames(Game& g, int frames, const std::function<void()>& frame) {
    std::vector<std::pair<int, std::size_t>> out;
    for (int i = 1; i <= frames; ++i) {
        // Compares list sizes around the frame, so the frame passed in may add shots but must not
        // remove any: the difference is unsigned and would wrap.
        const std::size_t before = g.lists.playerShotList.Size();
        frame();
        if (g.lists.playerShotList.Size() != before) out.emplace_back(i, g.lists.playerShotList.Size() - before);
    }
    return out;
}

TEST_F(DragonFire, SingleShotInEveryEighthFrameOfHeldFire) {
    Hold(vk::Space);
    std::vector<int> soundFrames;
    std::vector<int> shotFrames;
    for (int i = 1; i <= 16; ++i) {
        const std::size_t before = g().lists.playerShotList.Size();
        DragonFrame();
        EXPECT_EQ(g().dragon.firing, 1);
        EXPECT_EQ(g().dragon.frame, 1);
        if (CountSound(kFireSnd) == 1) soundFrames.push_back(i);
        if (g().lists.playerShotList.Size() == before + 1) shotFrames.push_back(i);
    }
    // The delay starts at 8 and drops by one per held frame; the frame that brings it to 0 fires
    // and sets it back to 8.
    EXPECT_EQ(shotFrames, (std::vector<int>{8, 16}));
    EXPECT_EQ(soundFrames, (std::vector<int>{8, 16}));
    // Made at the mouth, with this frame's colour.
    const TPlayerShot* last = nullptr;
    // New shots go to the end of the list, so the last one visited is the newest.
    g().lists.playerShotList.ForEach([&](const TPlayerShot& s) { last = &s; });
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, g().dragon.x + 14);  // the dragon is at rest
    EXPECT_EQ(last->y, g().dragon.y + 10);
    EXPECT_EQ(last->colour.g, g().dragon.shotColour.g);

    // Releasing keeps the count: 5 held, 10 released, then 3 more held.
    for (int i = 0; i < 5; ++i) DragonFrame();
    Hold(vk::Space, false);
    for (int i = 0; i < 10; ++i) DragonFrame();
    EXPECT_EQ(g().dragon.firing, 0);
    EXPECT_EQ(g().dragon.frame, 0);
    EXPECT_EQ(g().dragon.fireDelay, 3);
    Hold(vk::Space);
    // With 3 left on the count the shot comes in the third frame; the next would come in the
    // eleventh, after the eight frames watched.
    const auto fired = FireFrames(g(), 8, [&] { DragonFrame(); });
    EXPECT_EQ(fired, (std::vector<std::pair<int, std::size_t>>{{3, 1}}));
}

TEST_F(DragonFire, JoypadSecondButtonFires) {
    platform->Input().joyPresent = true;
    platform->Input().joyButtons[0] = true;
    DragonFrame();
    EXPECT_EQ(g().dragon.firing, 0);
    platform->Input().joyButtons[1] = true;
    DragonFrame();
    EXPECT_EQ(g().dragon.firing, 1);
    // Down from 8 by one: the frame with the first button alone did not count.
    EXPECT_EQ(g().dragon.fireDelay, 7);
    Hold(vk::Space);  // both at once count once
    DragonFrame();
    EXPECT_EQ(g().dragon.fireDelay, 6);
}

TEST_F(DragonFire, StreamMakesTenShotsEveryFrameButSoundsEveryEighth) {
    g().dragon.weapon = WeaponStream;
    Hold(vk::Space);
    std::vector<int> soundFrames;
    for (int i = 1; i <= 17; ++i) {
        const std::size_t before = g().lists.playerShotList.Size();
        DragonFrame();
        // The stream ignores the delay for its shots, but the delay still runs and sets the rhythm
        // of the sound.
        ASSERT_EQ(g().lists.playerShotList.Size(), before + 10) << "frame " << i;
        if (CountSound(kFireSnd) > 0) soundFrames.push_back(i);
        EXPECT_LE(CountSound(kFireSnd), 1);
    }
    EXPECT_EQ(soundFrames, (std::vector<int>{8, 16}));
    // The ten of the last frame: same point, motion and colour, own spins.
    std::vector<const TPlayerShot*> shots;
    g().lists.playerShotList.ForEach([&](const TPlayerShot& s) { shots.push_back(&s); });
    std::vector<float> spins;
    for (std::size_t i = shots.size() - 10; i < shots.size(); ++i) {
        const TPlayerShot& s = *shots[i];
        // The dragon rests at (50, 120) and the mouth lies 14 right and 10 down. The shots are
        // still there because no shot pass has run.
        EXPECT_EQ(s.x, 64.0f);
        EXPECT_EQ(s.y, 130.0f);
        EXPECT_EQ(s.dx, 5.0f);
        EXPECT_EQ(s.colour.r, 255);
        EXPECT_EQ(s.colour.g, g().dragon.shotColour.g);
        EXPECT_EQ(s.colour.b, 50);
        spins.push_back(s.spin);
    }
    std::sort(spins.begin(), spins.end());
    // After sorting, first and last differ unless all ten spins are the same, which would make the
    // sparks turn as one.
    EXPECT_NE(spins.front(), spins.back());
}

TEST_F(DragonFire, TripleAfterPickUpWaitsOutTheRunningDelay) {
    Hold(vk::Space);
    for (int i = 0; i < 5; ++i) DragonFrame();
    ASSERT_EQ(g().dragon.fireDelay, 3);
    ASSERT_TRUE(g().lists.playerShotList.Empty());
    g().dragon.weapon = WeaponTriple;  // the pick-up
    const auto fired = FireFrames(g(), 40, [&] { DragonFrame(); });
    // The pick-up does not restart the delay: the 3 left from the single shot run out first, and
    // then a volley comes in every sixteenth frame.
    EXPECT_EQ(fired, (std::vector<std::pair<int, std::size_t>>{{3, 3}, {19, 3}, {35, 3}}));
    // A volley: up, straight, down, in that order.
    std::vector<const TPlayerShot*> shots;
    g().lists.playerShotList.ForEach([&](const TPlayerShot& s) { shots.push_back(&s); });
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(shots[0]->dx, 0.0f);
    EXPECT_EQ(shots[0]->dy, -1.0f);
    EXPECT_EQ(shots[1]->dx, 5.0f);
    EXPECT_EQ(shots[1]->dy, 0.0f);
    EXPECT_EQ(shots[2]->dx, 0.0f);
    EXPECT_EQ(shots[2]->dy, 1.0f);
}

TEST_F(DragonFire, DelayIsAnUnsignedByte) {
    g().dragon.fireDelay = 0;  // 0 - 1 is 255, not a shot
    Hold(vk::Space);
    DragonFrame();
    // Firing happens when the count drops to 0, so from here it takes another 255 held frames to
    // the next shot.
    EXPECT_EQ(g().dragon.fireDelay, 255);
    EXPECT_TRUE(g().lists.playerShotList.Empty());
}

TEST_F(DragonFire, ShotColourIsDrawnAnewOnlyWhileFireIsHeld) {
    Hold(vk::Space);
    std::vector<int> greens;
    for (int i = 0; i < 50; ++i) {
        DragonFrame();
        EXPECT_EQ(g().dragon.shotColour.r, 255);
        EXPECT_EQ(g().dragon.shotColour.b, 50);
        EXPECT_GE(g().dragon.shotColour.g, 1);
        EXPECT_LE(g().dragon.shotColour.g, 200);
        greens.push_back(g().dragon.shotColour.g);
    }
    std::sort(greens.begin(), greens.end());
    // unique() packs the different values at the front of the sorted list; more than 10 among 50
    // shows a fresh draw and not a fixed shade.
    EXPECT_GT(std::unique(greens.begin(), greens.end()) - greens.begin(), 10);
    Hold(vk::Space, false);
    const std::uint64_t rngBefore = g().rng.State();
    DragonFrame();
    // The same generator state means that the frame took no random number. Releasing fire thus
    // changes how fast the shared sequence is used up.
    EXPECT_EQ(g().rng.State(), rngBefore);
}

// ---------------------------------------------------- hits, lives, death --

using DragonLife = PlayerTest;

TEST_F(DragonLife, PendingHitIsPaidOnceWithWeaponReset) {
    struct Case {
        // A hit is first only marked in dragon.hit and paid for by ApplyPendingDragonHit: a life,
        // the weapon back to single, green and blue tint to 0 and one sound. The mark is cleared
        // with the payment, so two marks before a call cost one life. Lives may go below 0, as 0
        // becomes -1.
        std::uint8_t pending;
        Weapon weapon;
        int lives;
        Weapon wantWeapon;
        int wantLives;
    } cases[] = {
        {1, WeaponStream, 3, WeaponSingle, 2},  {1, WeaponTriple, 1, WeaponSingle, 0},
        {1, WeaponSingle, 0, WeaponSingle, -1}, {0, WeaponStream, 3, WeaponStream, 3},
    };
    for (const auto& c : cases) {
        platform->TakeFrame();
        g().dragon.hit = c.pending;
        g().dragon.weapon = c.weapon;
        g().run.lives = c.lives;
        g().dragon.tintG = g().dragon.tintB = 200;
        zavok::ApplyPendingDragonHit(g().play);
        zavok::ApplyPendingDragonHit(g().play);  // a second call pays nothing more
        EXPECT_EQ(g().dragon.hit, 0);
        EXPECT_EQ(g().dragon.weapon, c.wantWeapon);
        EXPECT_EQ(g().run.lives, c.wantLives);
        EXPECT_EQ(g().dragon.tintG, c.pending ? 0 : 200);
        EXPECT_EQ(g().dragon.tintB, c.pending ? 0 : 200);
        EXPECT_EQ(CountSound(kHitSnd), c.pending ? 1 : 0);
    }
}

TEST_F(DragonLife, LastLifeStartsTheFallAndGameOverComesInItsSixtyFirstFrame) {
    g().run.lives = 0;
    g().dragon.hit = 1;
    zavok::ApplyPendingDragonHit(g().play);
    // -1 starts the fall, not 0: with 0 lives left the dragon still flies.
    ASSERT_EQ(g().run.lives, -1);
    Hold(vk::Space);  // a falling dragon still breathes fire

    for (int frame = 1; frame <= 60; ++frame) {
        DragonFrame();
        ASSERT_EQ(g().flow.screen, Screen::Level) << "frame " << frame;
        ASSERT_EQ(g().dragon.dead, 1);
        // The payment cleared the mark, yet it is set again in the first frame of the fall and
        // after the payment in frame 30, so the pass itself keeps it at 1.
        EXPECT_EQ(g().dragon.hit, 1);
        EXPECT_EQ(g().dragon.thrust, 0.0f);
        EXPECT_EQ(g().dragon.firing, 0);
        EXPECT_EQ(g().dragon.frame, 1);
        // The turn grows by one degree per frame and starts with none: in frame 4 the angle is 0 +
        // 1 + 2 + 3 = 6, which is 4 x 3 / 2.
        EXPECT_EQ(g().dragon.angle, static_cast<float>(frame * (frame - 1) / 2)) << frame;
        if (frame == 30) {
            g().dragon.hit = 1;
            zavok::ApplyPendingDragonHit(g().play);  // as an enemy would: down to -2 ...
            EXPECT_EQ(g().run.lives, -2);
        }
        if (frame == 31) {
            EXPECT_EQ(g().run.lives, -1);  // ... and back to -1
        }
        if (frame == 40) g().run.lives = 2;  // a life gained does not stop the fall
    }
    EXPECT_FALSE(g().lists.playerShotList.Empty());
    EXPECT_EQ(g().run.lives, 2);
    // The fall begins upwards with 3.25 and loses 0.15 per frame, like a fruit: 120 - 195 + 265.5
    // = 190.5. Move 61 is 5.75 down and reaches 196.25, past the end of the fall at 195.
    EXPECT_NEAR(g().dragon.y, 190.5f, 1e-3f);  // 120 - 3.25n + 0.075n(n - 1) after n = 60

    DragonFrame();
    EXPECT_EQ(g().flow.screen, Screen::GameOver);
    EXPECT_EQ(g().flow.levelActive, 0);
    EXPECT_EQ(g().flow.gameOverActive, 1);
    EXPECT_TRUE(g().flow.frameLeft);
    EXPECT_GE(g().dragon.y, 195.0f);
}

TEST_F(DragonLife, EndOfTheFallAbandonsTheLevelFrame) {
    g().dragon.dead = 1;
    g().dragon.y = 192;
    // Negative means downwards, so this one frame carries the dragon from 192 to 195 or lower and
    // ends the fall.
    g().dragon.fallSpeed = -3.0f;
    StillShot(100, 100);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::GameOver);
    EXPECT_TRUE(Draws(kFlame).empty());  // the shot pass did not run
    // No flip either: once the game over screen is entered, the rest of the level frame is given
    // up, including showing it.
    for (const auto& d : platform->draws) EXPECT_NE(d.kind, DrawOp::Flip);
}

TEST_F(DragonLife, ScoreStageRisesAtItsThresholdsAndNeverFalls) {
    // The rows build on each other, as the stage left by one is where the next begins. A stage
    // starts at each 40000 points. 39800 keeps the stage 1 reached before and 100 keeps stage 4,
    // but 119900 takes stage 3 back to 2.
    struct Case {
        std::int32_t score;
        int stage;
    } cases[] = {
        {39999, 0},  {40000, 1},  {39800, 1},  {79999, 1}, {80000, 2}, {119999, 2},
        {120000, 3}, {119900, 2}, {159999, 3}, {160000, 4}, {100, 4},
    };
    for (const auto& c : cases) {
        g().run.score = c.score;
        DragonFrame();
        EXPECT_EQ(g().dragon.scoreStage, c.stage) << c.score;
    }
    g().Enter(Screen::Level);  // a new game starts again at 0
    EXPECT_EQ(g().dragon.scoreStage, 0);
    g().run.score = 200000;  // several thresholds in one frame
    DragonFrame();
    EXPECT_EQ(g().dragon.scoreStage, 4);
}

// ----------------------------------------------------------------- shots --

using PlayerShot = PlayerTest;

TEST_F(PlayerShot, CreatorsSetMotionAndAppend) {
    const ShotColour c{255, 77, 50};
    struct Case {
        // The three creators share one signature, so a single loop can run them all through a
        // function pointer.
        TPlayerShot* (*make)(LevelContext&, float, float, ShotColour);
        float dx, dy;
        bool spins;
    } cases[] = {
        {&TPlayerShot::CreateShot, 5, 0, true},
        {&TPlayerShot::CreateShotUp, 0, -1, false},
        {&TPlayerShot::CreateShotDown, 0, 1, false},
    };
    for (const auto& k : cases) {
        TPlayerShot* s = k.make(g().play, 10.5f, 20.25f, c);
        ASSERT_NE(s, nullptr);
        const TPlayerShot* last = nullptr;
        g().lists.playerShotList.ForEach([&](const TPlayerShot& o) { last = &o; });
        EXPECT_EQ(last, s);
        EXPECT_EQ(s->x, 10.5f);
        EXPECT_EQ(s->y, 20.25f);
        EXPECT_EQ(s->dx, k.dx);
        EXPECT_EQ(s->dy, k.dy);
        EXPECT_EQ(s->angle, 0.0f);
        EXPECT_EQ(s->colour.g, 77);
        if (k.spins) {
            EXPECT_GE(s->spin, -15.0f);
            EXPECT_LT(s->spin, 15.0f);
        } else {
            EXPECT_EQ(s->spin, 0.0f);
        }
    }
    EXPECT_EQ(g().lists.playerShotList.Size(), 3u);
    // The bounds start swapped, so the first spin sets both. 200 spins must spread past -10 and
    // 10, which shows that most of the range from -15 to 15 is used.
    float lo = 15, hi = -15;
    for (int i = 0; i < 200; ++i) {
        const float s = TPlayerShot::CreateShot(g().play, 0, 0, c)->spin;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_LT(lo, -10.0f);
    EXPECT_GT(hi, 10.0f);
}

TEST_F(PlayerShot, FlightSpeedsUpAndFlameIsDrawnAboveItsPosition) {
    TPlayerShot* s = TPlayerShot::CreateShot(g().play, 64, 130, ShotColour{255, 42, 50});
    TPlayerShot* up = TPlayerShot::CreateShotUp(g().play, 64, 130, ShotColour{255, 42, 50});
    ShotFrame();
    // Speed grows before the move: 64 + 5.15 = 69.15, then + 5.30 = 74.45. The upward shot gains
    // the same 0.15 and so drifts right, to 64.15 and 64.45, while it climbs 1 per update.
    EXPECT_FLOAT_EQ(s->x, 69.15f);
    EXPECT_FLOAT_EQ(up->x, 64.15f);
    EXPECT_EQ(up->y, 129.0f);
    const auto flames = Draws(kFlame);
    ASSERT_EQ(flames.size(), 2u);
    EXPECT_EQ(flames[0].x, s->x);
    // The flame is drawn 2 above the shot, 130 - 2 = 128. The shot's own y is unchanged, and hits
    // are tested there.
    EXPECT_EQ(flames[0].y, 128.0f);
    EXPECT_EQ(flames[0].state.g, 42);
    EXPECT_EQ(flames[0].state.b, 50);
    EXPECT_EQ(flames[0].state.rotation, 0.0f);
    EXPECT_TRUE(Draws(kSpark).empty());
    EXPECT_EQ(platform->State().r + platform->State().g + platform->State().b, 765);
    ShotFrame();
    EXPECT_FLOAT_EQ(s->x, 74.45f);
    EXPECT_FLOAT_EQ(up->x, 64.45f);
    EXPECT_EQ(up->y, 128.0f);
    EXPECT_EQ(s->angle, 0.0f);  // flames do not turn
    // A flame flies on without limit.
    for (int i = 0; i < 300; ++i) ShotFrame();
    EXPECT_EQ(g().lists.playerShotList.Size(), 2u);
    EXPECT_GT(s->x, 1000.0f);
}

TEST_F(PlayerShot, SparksTurnAndAreDrawnAtTheirPosition) {
    g().dragon.weapon = WeaponStream;
    // At stage 0 a spark may fly 50 beyond the dragon's x, here up to 250, so it survives the
    // updates below.
    g().dragon.x = 200;  // reach out of the way
    TPlayerShot* s = TPlayerShot::CreateShot(g().play, 64, 130, ShotColour{255, 9, 50});
    s->spin = 7.5f;
    ShotFrame();
    ShotFrame();
    EXPECT_EQ(s->angle, 15.0f);
    const auto sparks = Draws(kSpark);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0].x, s->x);
    EXPECT_EQ(sparks[0].y, 130.0f);
    EXPECT_EQ(sparks[0].state.rotation, 15.0f);
    EXPECT_EQ(sparks[0].state.g, 9);
    EXPECT_EQ(platform->State().rotation, 0.0f);
    // Back to a flame: frozen angle, drawn as a flame at that angle.
    g().dragon.weapon = WeaponTriple;
    ShotFrame();
    EXPECT_EQ(s->angle, 15.0f);
    const auto flames = Draws(kFlame);
    ASSERT_EQ(flames.size(), 1u);
    EXPECT_EQ(flames[0].state.rotation, 15.0f);
}

TEST_F(PlayerShot, StreamReachByScoreStage) {
    // From 64 the spark is at 64 + 5n + 0.075n(n + 1) after n updates. At stage 0 it is at 97.15
    // after six, short of the limit of 100, and at 103.2 after seven. At stage 4 the dragon at 251
    // puts it at 270.15, out at once, while from 250 it is at 269.15 and lasts one update more.
    struct Case {
        int stage;
        float dragonX;
        int removedIn;  // update
    } cases[] = {{0, 50, 7}, {1, 50, 15}, {2, 50, 21}, {3, 50, 27}, {4, 251, 1}, {4, 250, 2}};
    g().dragon.weapon = WeaponStream;
    for (const auto& c : cases) {
        g().dragon.scoreStage = static_cast<std::uint8_t>(c.stage);
        g().dragon.x = c.dragonX;
        TPlayerShot::CreateShot(g().play, c.dragonX + 14, 130, ShotColour{255, 1, 50});
        int update = 0;
        // The second condition ends the loop with a wrong count if the spark is not removed.
        while (!g().lists.playerShotList.Empty() && update < 100) {
            ShotFrame();
            ++update;
            EXPECT_EQ(Draws(kSpark).size(), 1u);  // drawn also in its last update
        }
        EXPECT_EQ(update, c.removedIn) << "stage " << c.stage << " from " << c.dragonX;
    }
}

TEST_F(PlayerShot, ReachFollowsTheDragonAndTheWeaponInForce) {
    // The limit moves with the dragon.
    g().dragon.weapon = WeaponStream;
    TPlayerShot::CreateShot(g().play, 64, 130, ShotColour{});
    for (int i = 0; i < 3; ++i) ShotFrame();  // 79.9, short of 100
    ASSERT_EQ(g().lists.playerShotList.Size(), 1u);
    // The next update takes the spark to 85.5, within the old limit of 100 but beyond the new one.
    g().dragon.x = 20;  // limit 70
    ShotFrame();
    EXPECT_TRUE(g().lists.playerShotList.Empty());

    // Flames that flew past the reach die at the first update under the stream.
    g().dragon.weapon = WeaponSingle;
    g().dragon.x = 50;
    TPlayerShot::CreateShot(g().play, 200, 130, ShotColour{});
    TPlayerShot::CreateShot(g().play, 60, 130, ShotColour{});
    ShotFrame();
    ASSERT_EQ(g().lists.playerShotList.Size(), 2u);
    g().dragon.weapon = WeaponStream;
    ShotFrame();
    EXPECT_EQ(g().lists.playerShotList.Size(), 1u);
    // The shot past the limit is drawn once more as a spark before it goes; the one near 70 is
    // within 100 and stays.
    EXPECT_EQ(Draws(kSpark).size(), 2u);
}

// ------------------------------------------------------ hits on enemies --

using ShotHit = PlayerTest;

TEST_F(ShotHit, EnemiesAtThreeHundredOrMoreAreNeverHit) {
    // Where the spark overlaps frame 0 of an enemy standing at (0, 0).
    const auto rel = FindSpot(0, 0, 16, [&](int x, int y) { return SparkOnEnemy(x, y, 0, 0); });
    ASSERT_TRUE(rel);
    struct Case {
        float enemyX;
        bool hit;
    } cases[] = {{299.9f, true}, {299.0f, true}, {300.0f, false}, {300.5f, false}, {100.0f, true}};
    for (const auto& c : cases) {
        g().lists.enemyList.Clear();
        g().run.score = 0;
        TEnemy* e = AddEnemy(c.enemyX, 100, 3);
        const int ex = TruncToInt(c.enemyX);
        // Proves that the outlines do touch, so a miss at 300 comes from the limit on the enemy's
        // x. The limit looks at the untruncated value: 299.9 is hit and 300.0 is not.
        ASSERT_TRUE(SparkOnEnemy(ex + rel->x, 100 + rel->y, ex, 100));
        StillShot(static_cast<float>(ex + rel->x), static_cast<float>(100 + rel->y));
        ShotFrame();
        EXPECT_EQ(g().run.score, c.hit ? 100 : 0) << c.enemyX;
        EXPECT_EQ(e->hitPoints, c.hit ? 2 : 3) << c.enemyX;
        EXPECT_EQ(e->tintBlue, c.hit ? 0 : 255) << c.enemyX;
        EXPECT_EQ(g().lists.playerShotList.Empty(), c.hit) << c.enemyX;
        g().lists.playerShotList.Clear();
    }
}

TEST_F(ShotHit, PositionsTruncateTowardZero) {
    // Wants a place where one pixel further right misses, so that rounding in place of truncating
    // would change the outcome.
    const auto spot = FindSpot(100, 100, 16, [&](int x, int y) {
        return SparkOnEnemy(x, y, 100, 100) && !SparkOnEnemy(x + 1, y, 100, 100);
    });
    ASSERT_TRUE(spot);  // the rightmost column of overlap on some row
    TEnemy* e = AddEnemy(100.9f, 100.5f, 5);
    // x + 0.99 still truncates to the same column.
    StillShot(static_cast<float>(spot->x) + 0.99f, static_cast<float>(spot->y) + 0.5f);
    ShotFrame();
    EXPECT_EQ(e->hitPoints, 4);
    StillShot(static_cast<float>(spot->x + 1), static_cast<float>(spot->y));
    ShotFrame();
    EXPECT_EQ(e->hitPoints, 4);
}

TEST_F(ShotHit, SecondHitDestroysWithoutExtraPoints) {
    // Whether the explosion and fruit creators are in yet: make one of each.
    TExplosion::Create(g().play, 0, 0);
    TFruit::Create(g().play, 0, 0, 0);
    const bool explosionsReal = g().lists.explosionList.Size() == 1;
    const bool fruitReal = g().lists.fruitList.Size() == 1;
    g().lists.explosionList.Clear();
    g().lists.fruitList.Clear();

    const auto spot = FindSpot(120, 90, 16, [&](int x, int y) { return SparkOnEnemy(x, y, 120, 90); });
    ASSERT_TRUE(spot);
    TEnemy* e = AddEnemy(120.25f, 90.5f, 2);
    AddEnemy(10, 10, 1);  // far away, untouched
    StillShot(static_cast<float>(spot->x), static_cast<float>(spot->y));
    ShotFrame();
    EXPECT_EQ(g().run.score, 100);
    EXPECT_EQ(e->hitPoints, 1);
    EXPECT_EQ(g().lists.enemyList.Size(), 2u);
    EXPECT_EQ(CountSound(kExploSnd), 0);

    // This hit takes the last point and destroys the enemy, so e must not be read after the pass.
    // The score rises by the usual 100 and no more.
    StillShot(static_cast<float>(spot->x), static_cast<float>(spot->y));
    ShotFrame();
    EXPECT_EQ(g().run.score, 200);
    EXPECT_EQ(g().lists.enemyList.Size(), 1u);
    EXPECT_EQ(CountSound(kExploSnd), 1);
    EXPECT_TRUE(g().lists.playerShotList.Empty());
    if (explosionsReal) {
        ASSERT_EQ(g().lists.explosionList.Size(), 1u);
        // The explosion takes over the enemy's exact position, fraction included, although the hit
        // was tested in whole pixels.
        EXPECT_EQ(g().lists.explosionList.First()->x, 120.25f);
        EXPECT_EQ(g().lists.explosionList.First()->y, 90.5f);
    } else {
        EXPECT_TRUE(g().lists.explosionList.Empty());  // TExplosion::Create is still a stub
    }
    if (fruitReal) {
        ASSERT_EQ(g().lists.fruitList.Size(), 1u);
        const TFruit* f = g().lists.fruitList.First();
        EXPECT_EQ(f->x, 120.25f);
        EXPECT_EQ(f->y, 90.5f);
        EXPECT_GE(f->frame, 0);
        EXPECT_LE(f->frame, 7);
    } else {
        EXPECT_TRUE(g().lists.fruitList.Empty());  // TFruit::Create is still a stub
    }
}

TEST_F(ShotHit, OneShotHitsEveryOverlappingEnemy) {
    const auto spot = FindSpot(150, 150, 16, [&](int x, int y) { return SparkOnEnemy(x, y, 150, 150); });
    ASSERT_TRUE(spot);
    TEnemy* a = AddEnemy(150, 150, 3);
    // In the middle of the list, so removing it while the walk is on it must not lose the third
    // enemy.
    AddEnemy(150.5f, 150.5f, 1);  // destroyed, and the walk goes on
    TEnemy* c = AddEnemy(150, 150, 3);
    StillShot(static_cast<float>(spot->x), static_cast<float>(spot->y));
    ShotFrame();
    // 100 points for each of the three enemies hit, though one shot was spent.
    EXPECT_EQ(g().run.score, 300);
    EXPECT_EQ(a->hitPoints, 2);
    EXPECT_EQ(c->hitPoints, 2);
    EXPECT_EQ(a->tintBlue, 0);
    EXPECT_EQ(c->tintBlue, 0);
    EXPECT_EQ(g().lists.enemyList.Size(), 2u);
    EXPECT_TRUE(g().lists.playerShotList.Empty());
}

TEST_F(ShotHit, StreamFrameDealsAHitPerSparkUntilTheEnemyIsGone) {
    const auto spot = FindSpot(150, 150, 16, [&](int x, int y) { return SparkOnEnemy(x, y, 150, 150); });
    ASSERT_TRUE(spot);
    g().dragon.weapon = WeaponStream;
    // Moves the stream's limit to 300, so that the sparks near 150 are not lost to their reach.
    g().dragon.x = 250;
    TEnemy* e = AddEnemy(150, 150, 20);
    for (int i = 0; i < 10; ++i) StillShot(static_cast<float>(spot->x), static_cast<float>(spot->y));
    ShotFrame();
    EXPECT_EQ(e->hitPoints, 10);
    EXPECT_EQ(g().run.score, 1000);
    g().lists.enemyList.Clear();
    AddEnemy(150, 150, 4);  // gone after the fourth spark
    for (int i = 0; i < 10; ++i) StillShot(static_cast<float>(spot->x), static_cast<float>(spot->y));
    ShotFrame();
    EXPECT_EQ(g().run.score, 1400);
    EXPECT_TRUE(g().lists.enemyList.Empty());
    // Four sparks are used up, adding 400 to the 1000. The other six find no enemy in the same
    // pass and fly on.
    EXPECT_EQ(g().lists.playerShotList.Size(), 6u);
}

TEST_F(ShotHit, EveryEnemyIsTestedInTheFirstFramesOutline) {
    // A drawn frame that differs from frame 0 where the spark can tell.
    bool checked = false;
    for (int f = 1; f < g().assets.enemyStrip->frames && !checked; ++f) {
        // Looks for a place that tells the two outlines apart, in either direction: solid in frame
        // 0 alone, or solid in the drawn frame alone.
        const auto only0 = FindSpot(100, 100, 16, [&](int x, int y) {
            return SparkOnEnemy(x, y, 100, 100, 0) && !SparkOnEnemy(x, y, 100, 100, f);
        });
        const auto onlyF = FindSpot(100, 100, 16, [&](int x, int y) {
            return !SparkOnEnemy(x, y, 100, 100, 0) && SparkOnEnemy(x, y, 100, 100, f);
        });
        if (!only0 && !onlyF) continue;
        checked = true;
        if (only0) {
            g().lists.enemyList.Clear();
            TEnemy* e = AddEnemy(100, 100, 3, f);
            StillShot(static_cast<float>(only0->x), static_cast<float>(only0->y));
            ShotFrame();
            EXPECT_EQ(e->hitPoints, 2) << "frame " << f << ": transparent there, solid in frame 0";
        }
        if (onlyF) {
            g().lists.enemyList.Clear();
            g().lists.playerShotList.Clear();
            TEnemy* e = AddEnemy(100, 100, 3, f);
            StillShot(static_cast<float>(onlyF->x), static_cast<float>(onlyF->y));
            ShotFrame();
            // The shot passes through an enemy that is solid there on the screen, because the
            // outline of frame 0 decides.
            EXPECT_EQ(e->hitPoints, 3) << "frame " << f << ": solid there, transparent in frame 0";
        }
    }
    // Strips whose frames all share frame 0's outline would leave nothing to tell.
    EXPECT_TRUE(checked) << "no frame of the enemy strip differs from frame 0 where the spark can tell";
}

TEST_F(ShotHit, FlameTestsTheSparkOutlineAtItsPosition) {
    const Picture& flame = *g().assets.flame;
    const Picture& enemy = *g().assets.enemyStrip;
    auto flameAt = [&](int x, int y) { return Overlap(flame, 0, x, y, enemy, 0, 100, 100); };
    struct Case {
        const char* what;
        // Picks a place where the rival rules give different answers, so the result shows which
        // outline is tested and at what height.
        std::function<bool(int, int)> fits;
        bool hit;
    } cases[] = {
        {"the flame as drawn (2 up) touches, the spark does not",
         [&](int x, int y) { return flameAt(x, y - 2) && !SparkOnEnemy(x, y, 100, 100); }, false},
        {"the flame at the shot touches, the spark does not",
         [&](int x, int y) { return flameAt(x, y) && !SparkOnEnemy(x, y, 100, 100); }, false},
        {"the spark touches, the flame as drawn does not",
         [&](int x, int y) { return !flameAt(x, y - 2) && SparkOnEnemy(x, y, 100, 100); }, true},
    };
    for (const auto& c : cases) {
        const auto spot = FindSpot(100, 100, 20, c.fits);
        ASSERT_TRUE(spot) << c.what;
        g().lists.enemyList.Clear();
        // Shots that missed in an earlier case are still in the list and would be tested again.
        g().lists.playerShotList.Clear();
        TEnemy* e = AddEnemy(100, 100, 3);
        StillShot(static_cast<float>(spot->x), static_cast<float>(spot->y));
        ShotFrame();
        EXPECT_EQ(e->hitPoints, c.hit ? 2 : 3) << c.what;
    }
}

TEST_F(ShotHit, ShotFarOffToTheRightHitsNothing) {
    g().run.levelFrame = 7500;
    g().boss.x = 320;
    AddEnemy(299, 100, 3);
    AddEnemy(0, 0, 3);
    // Both positions are beyond what a 32-bit int can hold, where a plain C++ cast has no defined
    // result. The enemy at (0, 0) and the shot at height 0 would reveal a conversion that ends up
    // at 0.
    TPlayerShot* s = StillShot(1.0e30f, 100);
    TPlayerShot* t = StillShot(3.0e9f, 0);
    ShotFrame();
    EXPECT_EQ(s->x, 1.0e30f);
    EXPECT_EQ(t->x, 3.0e9f);
    EXPECT_EQ(g().run.score, 0);
    EXPECT_EQ(g().boss.energy, 10000);
    EXPECT_EQ(g().lists.playerShotList.Size(), 2u);
}

// ------------------------------------------------------ hits on the boss --

using ShotBoss = PlayerTest;

TEST_F(ShotBoss, HitOnlyInTheBossPhaseWithBothOutlines) {
    const Picture& spark = *g().assets.spark;
    const Picture& flame = *g().assets.flame;
    // A shot is tested against the boss twice, once with the spark's outline and once with the
    // flame's. Where both touch, it scores twice.
    const auto both = FindSpot(g().boss.x, g().boss.y, 24,
                               [&](int x, int y) { return OnBoss(spark, x, y) && OnBoss(flame, x, y); });
    ASSERT_TRUE(both);
    g().dragon.firing = 1;
    struct Case {
        int levelFrame;
        // The rows add up, since the boss is not reset. Each outline that touches gives 100
        // points, takes 10 energy and plays one sound, so a shot here gives 200 and takes 20:
        // 10000, 9980, 9960.
        int score, energy, frame, sounds;
    } cases[] = {{7499, 0, 10000, 0, 0}, {7500, 200, 9980, 2, 2}, {9000, 400, 9960, 2, 2}};
    for (const auto& c : cases) {
        platform->TakeFrame();
        g().run.levelFrame = c.levelFrame;
        StillShot(static_cast<float>(both->x) + 0.5f, static_cast<float>(both->y) + 0.75f);
        ShotFrame();
        EXPECT_EQ(g().run.score, c.score) << c.levelFrame;
        EXPECT_EQ(g().boss.energy, c.energy) << c.levelFrame;
        EXPECT_EQ(g().boss.frame, c.frame) << c.levelFrame;
        EXPECT_EQ(CountSound(kBossHitSnd), c.sounds) << c.levelFrame;
        EXPECT_EQ(g().lists.playerShotList.Empty(), c.sounds > 0) << c.levelFrame;
        g().lists.playerShotList.Clear();
    }
}

TEST_F(ShotBoss, BeatenBossOpensTheCreditsAndStopsThePass) {
    const Picture& spark = *g().assets.spark;
    const Picture& flame = *g().assets.flame;
    const auto both = FindSpot(g().boss.x, g().boss.y, 24,
                               [&](int x, int y) { return OnBoss(spark, x, y) && OnBoss(flame, x, y); });
    ASSERT_TRUE(both);
    g().run.levelFrame = 7600;
    // The first of the shot's two hits brings this to 0 and the second to -10, so both are still
    // counted before the level ends.
    g().boss.energy = 10;
    // Held fire keeps the hurt face; with 0 a shot update would set it back to frame 0.
    g().dragon.firing = 1;
    StillShot(10, 10);  // before it in the list: updated
    StillShot(static_cast<float>(both->x), static_cast<float>(both->y));
    StillShot(10, 200);  // after it: not updated
    StillShot(20, 200);
    ShotFrame();
    EXPECT_EQ(g().boss.energy, -10);
    EXPECT_EQ(g().run.score, 200);
    EXPECT_EQ(g().flow.screen, Screen::Credits);
    EXPECT_EQ(g().flow.levelActive, 0);
    EXPECT_EQ(g().flow.creditsActive, 1);
    EXPECT_TRUE(g().flow.frameLeft);
    // Two of four flames were drawn: the shot ahead in the list and the one that beat the boss.
    EXPECT_EQ(Draws(kFlame).size(), 2u);
}

TEST_F(ShotBoss, PassStopsAtTheShotThatBeatTheBoss) {
    // The credits empty playerShotList; a pass over a list of its own shows
    // that the walk itself stops once the frame is left.
    const Picture& spark = *g().assets.spark;
    const auto spot = FindSpot(g().boss.x, g().boss.y, 24, [&](int x, int y) { return OnBoss(spark, x, y); });
    ASSERT_TRUE(spot);
    g().run.levelFrame = 7500;
    g().boss.energy = 10;
    ObjectList<TPlayerShot> own;
    const float xs[] = {static_cast<float>(spot->x), 10.0f, 20.0f};
    for (float x : xs) {
        // Built by hand, because the creators append to playerShotList and not to a list of the
        // test's own.
        auto* s = new TPlayerShot;
        s->x = x;
        s->y = static_cast<float>(spot->y);
        s->dx = -0.15f;
        s->AddTo(own);
    }
    platform->TakeFrame();
    zavok::PlayerShotPass(g().play, own);
    EXPECT_EQ(g().flow.screen, Screen::Credits);
    EXPECT_EQ(Draws(kFlame).size(), 1u);
    EXPECT_EQ(own.Size(), 2u);  // the beating shot removed itself; the others were not reached
}

TEST_F(ShotBoss, HurtFaceAlternatesAndClearsWhenFireIsReleased) {
    const Picture& spark = *g().assets.spark;
    const Picture& flame = *g().assets.flame;
    // A place where exactly one of the two outlines touches the boss.
    const auto one = FindSpot(g().boss.x, g().boss.y, 24,
                              [&](int x, int y) { return OnBoss(spark, x, y) != OnBoss(flame, x, y); });
    ASSERT_TRUE(one);
    g().run.levelFrame = 7500;
    g().dragon.firing = 1;
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        StillShot(static_cast<float>(one->x), static_cast<float>(one->y));
        ShotFrame();
        frames.push_back(g().boss.frame);
    }
    // The first hit goes from 0 to 1, and later ones swap 1 and 2. Four single hits take 40
    // energy.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(g().boss.energy, 9960);

    g().dragon.firing = 0;
    // The face is reset while a shot is updated, so an empty list leaves it as it was even with
    // fire released.
    ShotFrame();  // no shot to update: the face stays
    EXPECT_EQ(g().boss.frame, 2);
    StillShot(0, 0);  // any shot update, hit or not
    ShotFrame();
    EXPECT_EQ(g().boss.frame, 0);
    // A hit while the fire is released is shown for no frame at all.
    StillShot(static_cast<float>(one->x), static_cast<float>(one->y));
    ShotFrame();
    EXPECT_EQ(g().boss.frame, 0);
    // The fifth hit took its 10 energy, although the face was already back at 0 by the end of the
    // same pass.
    EXPECT_EQ(g().boss.energy, 9950);
}

}  // namespace
}  // namespace zavok
