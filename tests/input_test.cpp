// Input as data: the game is given one input value a frame and reads
// nothing else; what it does with the value (presses kept until read, keys
// let go of at a change of screen) is its own state.
#include <gtest/gtest.h>

#include "fixture.h"
#include "core/game_input.h"

namespace zavok {
namespace {

InputState Frame(std::uint32_t ms = 0) {
    InputState in;
    in.ms = ms;
    return in;
}

TEST(GameInputTest, PressesWaitUntilAScreenReadsThem) {
    GameInput input;
    InputState first = Frame();
    first.KeyEvent(vk::Enter, true);
    first.KeyEvent(vk::Enter, false);
    first.MouseClick(1);
    input.Take(first);
    input.Take(Frame());  // a frame in which nobody looked
    EXPECT_FALSE(input.KeyDown(vk::Enter));
    EXPECT_TRUE(input.KeyPressed(vk::Enter));
    EXPECT_FALSE(input.KeyPressed(vk::Enter)) << "read and zeroed";
    EXPECT_TRUE(input.MousePressed(1));
    EXPECT_FALSE(input.MousePressed(1));
}

TEST(GameInputTest, AKeyLetGoOfIsHeldAgainOnlyWhenItGoesDownAnew) {
    GameInput input;
    InputState in = Frame();
    in.KeyEvent(vk::Space, true);
    input.Take(in);
    EXPECT_TRUE(input.KeyDown(vk::Space));
    input.FlushKeys();  // a change of screen
    EXPECT_FALSE(input.KeyDown(vk::Space));
    EXPECT_FALSE(input.KeyPressed(vk::Space));

    in.NextFrame();  // still held by the player, nothing new
    input.Take(in);
    EXPECT_FALSE(input.KeyDown(vk::Space));
    in.NextFrame();
    in.TapKey(vk::Space);  // a tap does not set the held state
    input.Take(in);
    EXPECT_FALSE(input.KeyDown(vk::Space));
    EXPECT_TRUE(input.KeyPressed(vk::Space));
    in.NextFrame();
    in.KeyEvent(vk::Space, false);
    in.KeyEvent(vk::Space, true);
    input.Take(in);
    EXPECT_TRUE(input.KeyDown(vk::Space));
}

TEST(GameInputTest, TheJoypadTheCloseRequestAndTheClockAreAsGiven) {
    GameInput input;
    InputState in = Frame(4321);
    in.joyButtons[2] = true;
    in.joyAxes = {1.0f, -0.5f};
    input.Take(in);
    EXPECT_FALSE(input.JoyButtonDown(2)) << "no joypad: nothing held";
    EXPECT_EQ(input.JoyAxis(0), 0.0f);
    EXPECT_EQ(input.Millis(), 4321u);
    in.joyPresent = true;
    in.quit = true;
    in.ms = 4338;
    input.Take(in);
    EXPECT_TRUE(input.JoyButtonDown(2));
    EXPECT_EQ(input.JoyAxis(1), -0.5f);
    EXPECT_TRUE(input.QuitRequested());
    EXPECT_EQ(input.Millis(), 4338u);
}

class InputAsData : public testing::GameTest {};

// What the platform holds does not reach the game unless it is handed over.
TEST_F(InputAsData, TheGameFollowsTheValueItIsGivenNotThePlatform) {
    platform->TapKey(vk::Esc);  // would end the program on the title
    platform->Input().quit = true;
    InputState given = Frame(platform->Millis());
    given.TapKey(vk::Enter);
    ASSERT_TRUE(g().Step(given));
    EXPECT_EQ(g().flow.screen, Screen::Intro);
}

// The level's READY and GO << follow the clock of the value, whatever the
// platform's clock says (four flips here: some 66 ms).
TEST_F(InputAsData, TheLevelTimesItsMessagesByTheGivenClock) {
    StartLevel();
    const auto start = static_cast<std::uint32_t>(g().run.levelStartMs);
    const auto glyphsAt = [&](std::uint32_t ms) {
        platform->TakeFrame();
        EXPECT_TRUE(g().Step(Frame(start + ms)));
        int n = 0;
        for (const auto& d : ImageDraws("funny_fonts3.png")) n += d.y == 90.0f;
        return n;
    };
    const int ready = glyphsAt(0), go = glyphsAt(2500), both = glyphsAt(2000), none = glyphsAt(3001);
    EXPECT_GT(ready, 0);
    EXPECT_GT(go, 0);
    EXPECT_EQ(both, ready + go);  // the frame that crosses 2000 ms shows both
    EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace zavok
