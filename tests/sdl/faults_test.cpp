// Faults of the world outside, met by the whole game on the real SDL
// platform (offscreen video): no sound device, the sound device gone in the
// middle of a game, the joypad pulled out in the middle of the level.
#include <gtest/gtest.h>

#include "sdl_game.h"

namespace zavok {
namespace {

TEST(SdlFaults, WithoutASoundDeviceTheWholeGameRunsSilent) {
    SdlGame s("no-such-audio-driver");
    ASSERT_TRUE(s.ok) << s.pf->Error();
    EXPECT_FALSE(s.pf->AudioOpen());
    s.ToLevel();
    s.pf->KeyEvent(vk::Space, true);
    s.pf->KeyEvent(vk::Right, true);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.g->flow.screen, Screen::Level);
    EXPECT_EQ(s.g->run.levelFrame, 40);
    EXPECT_EQ(s.g->dragon.firing, 1);
    EXPECT_FALSE(s.g->lists.playerShotList.Empty()) << "the fire goes on without its sound";
    EXPECT_GT(s.g->dragon.x, 50.0f);
    s.ThroughGameOver();
}

// The mixer closed under the game: the backend must notice it instead of
// reading the freed channel table (once a crash at the first fire sound).
TEST(SdlFaults, TheSoundDeviceGoneMidGameLeavesTheGameRunning) {
    SdlGame s("dummy");
    ASSERT_TRUE(s.ok) << s.pf->Error();
    ASSERT_TRUE(s.pf->AudioOpen());
    s.ToLevel();
    s.pf->KeyEvent(vk::Space, true);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.Step());
    // The device goes (a USB headset pulled out, the sound server gone):
    // sounds are started and stopped on a mixer that is no longer open.
    Mix_CloseAudio();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.g->flow.screen, Screen::Level);
    EXPECT_EQ(s.g->run.levelFrame, 50);
    EXPECT_FALSE(s.g->lists.playerShotList.Empty());
    s.ThroughGameOver();  // stops the in-game music, starts the title music
    s.g.reset();
    s.pf.reset();  // and the platform closes what it opened
}

TEST(SdlFaults, TheJoypadPulledOutMidLevelLetsGoOfEverything) {
    SdlGame s("dummy");
    ASSERT_TRUE(s.ok) << s.pf->Error();
    s.ToLevel();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // Fire (the second button) and the stick pushed all the way right.
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pad, 0, SDL_JOYSTICK_AXIS_MAX);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.Step());
    ASSERT_TRUE(s.pf->Input().joyPresent);
    EXPECT_EQ(s.g->dragon.firing, 1);
    const float x = s.g->dragon.x;
    EXPECT_GT(x, 50.0f);

    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.g->flow.screen, Screen::Level);
    EXPECT_FALSE(s.pf->Input().joyPresent);
    EXPECT_EQ(s.g->dragon.firing, 0) << "the fire stops with the pad";
    EXPECT_FALSE(s.pf->JoyButtonDown(1));
    EXPECT_EQ(s.pf->JoyAxis(0), 0.0f);
    // The dragon glides to a stop instead of flying on to the right.
    const float glide = s.g->dragon.x;
    ASSERT_TRUE(s.Step());
    EXPECT_LT(s.g->dragon.x - glide, 0.1f);

    // Plugged in again, it is picked up again.
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(again, 0) << SDL_GetError();
    ASSERT_TRUE(s.Step());
    EXPECT_TRUE(s.pf->Input().joyPresent);
    s.ThroughGameOver();
    SDL_JoystickDetachVirtual(again);
}

}  // namespace
}  // namespace zavok
