// Levels in a sequence: a beaten boss before the last level leads to the next
// level's intro, and the game goes on with its score, lives and weapon.
#include <gtest/gtest.h>

#include "fixture.h"

namespace zavok::testing {
namespace {

// A short level that exists only here: its boss comes at once.
const LevelDef& ShortLevel(const char* intro) {
    static LevelDef first{"SHORT ONE", {}, 1000, 1000, {900, 901}, 1, 50};
    static LevelDef second{"SHORT TWO", {}, 1000, 1000, {900, 901}, 1, 70};
    return intro[6] == 'O' ? first : second;
}

class LevelsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g().levels = {&ShortLevel("SHORT ONE"), &ShortLevel("SHORT TWO")};
    }
    // Frames until the screen is `s` (at most `cap`).
    bool RunUntil(Screen s, int cap) {
        for (int i = 0; i < cap && g().flow.screen != s; ++i) Step();
        return g().flow.screen == s;
    }
    // Holds fire until the boss, its energy taken away, is beaten.
    void BeatTheBoss() {
        platform->Input().KeyEvent(vk::Space, true);
        g().boss.energy = 0;
        ASSERT_TRUE(RunUntil(Screen::Intro, 60));
        platform->Input().KeyEvent(vk::Space, false);
    }
};

TEST_F(LevelsTest, ABeatenBossLeadsToTheNextLevelAndTheLastToTheCredits) {
    platform->Input().KeyEvent(vk::Enter, true);
    ASSERT_TRUE(RunUntil(Screen::Level, 200));
    EXPECT_EQ(g().world.level, &ShortLevel("SHORT ONE"));
    g().run.score = 1200;
    g().run.lives = 5;
    g().dragon.weapon = WeaponTriple;

    BeatTheBoss();
    // The next level's intro shows its name; the objects of the last are gone.
    EXPECT_TRUE(g().lists.playerShotList.Empty());
    Step();
    bool named = false;
    for (const auto& d : platform->draws) named = named || d.Name() == "funny_fonts3.png";
    EXPECT_TRUE(named);
    ASSERT_TRUE(RunUntil(Screen::Level, 200));
    EXPECT_EQ(g().world.level, &ShortLevel("SHORT TWO"));
    // Carried over: the score (and the hits of the shots since), the lives
    // and the weapon. Afresh: the level's clock and the boss's energy.
    EXPECT_GE(g().run.score, 1200);
    EXPECT_EQ(g().run.lives, 5);
    EXPECT_EQ(g().dragon.weapon, WeaponTriple);
    EXPECT_LE(g().run.levelFrame, 1);
    EXPECT_EQ(g().boss.energy, 70);

    // The last level's boss: the credits.
    platform->Input().KeyEvent(vk::Space, true);
    g().boss.energy = 0;
    ASSERT_TRUE(RunUntil(Screen::Credits, 60));
}

TEST_F(LevelsTest, ANewGameStartsAtTheFirstLevelAfresh) {
    platform->Input().KeyEvent(vk::Enter, true);
    ASSERT_TRUE(RunUntil(Screen::Level, 200));
    BeatTheBoss();
    ASSERT_TRUE(RunUntil(Screen::Level, 200));
    ASSERT_EQ(g().world.level, &ShortLevel("SHORT TWO"));
    platform->Input().TapKey(vk::Esc);
    ASSERT_TRUE(RunUntil(Screen::GameOver, 5));
    platform->Input().TapKey(vk::Space);
    ASSERT_TRUE(RunUntil(Screen::Title, 5));
    platform->Input().TapKey(vk::Enter);
    ASSERT_TRUE(RunUntil(Screen::Level, 200));
    EXPECT_EQ(g().world.level, &ShortLevel("SHORT ONE"));
    EXPECT_EQ(g().run.score, 0);
    EXPECT_EQ(g().run.lives, 3);
    EXPECT_EQ(g().dragon.weapon, WeaponSingle);
}

}  // namespace
}  // namespace zavok::testing
