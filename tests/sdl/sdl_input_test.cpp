// Input through SDL events, the joypad through SDL's virtual joysticks, and
// the frame pacing with made-up clock readings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl/pacing.h"
#include "platform/sdl/sdl_platform.h"

namespace zavok {
namespace {

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        pf = std::make_unique<SdlPlatform>();
        ASSERT_TRUE(pf->Init()) << pf->Error();
        ASSERT_TRUE(pf->OpenDisplay(320, 240, 0)) << pf->Error();
        pf->PumpEvents();  // whatever the window's opening queued
        pf->Input().held.fill(false);
        pf->TakeInput();
    }
    void Key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    std::unique_ptr<SdlPlatform> pf;
};

TEST_F(SdlInputTest, KeysArriveAsVirtualKeyCodes) {
    const struct {
        SDL_Keycode sym;
        int code;
    } cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_LEFT, 37},
        {SDLK_UP, 38},     {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},   {SDLK_p, 80},     {SDLK_a, 65},
        {SDLK_z, 90},      {SDLK_0, 48},        {SDLK_9, 57},      {SDLK_F2, 113},   {SDLK_F10, 121},
        // Every key a keyboard has, punctuation too, has a code.
        {SDLK_COMMA, 188}, {SDLK_PERIOD, 190},  {SDLK_SLASH, 191}, {SDLK_SEMICOLON, 186}, {SDLK_QUOTE, 222},
        {SDLK_MINUS, 189}, {SDLK_EQUALS, 187},  {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},
        {SDLK_BACKQUOTE, 192}, {SDLK_KP_PLUS, 107}, {SDLK_CAPSLOCK, 20}, {SDLK_F13, 124},
    };
    for (const auto& c : cases) {
        Key(c.sym, true);
        pf->PumpEvents();
        EXPECT_TRUE(pf->KeyDown(c.code)) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(pf->TakeInput().presses[static_cast<std::size_t>(c.code)], 1) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(pf->TakeInput().presses[static_cast<std::size_t>(c.code)], 0) << "the press went with its frame";
        Key(c.sym, false);
        pf->PumpEvents();
        EXPECT_FALSE(pf->KeyDown(c.code)) << SDL_GetKeyName(c.sym);
    }
    EXPECT_EQ(VirtualKey(SDLK_MUTE), 0);
}

TEST_F(SdlInputTest, HeldKeysRepeatingCountAsOnePress) {
    Key(SDLK_SPACE, true);
    for (int i = 0; i < 5; ++i) Key(SDLK_SPACE, true, true);
    pf->PumpEvents();
    EXPECT_EQ(pf->Input().presses[vk::Space], 1);
    EXPECT_TRUE(pf->KeyDown(vk::Space));
    // A second real press counts again.
    Key(SDLK_SPACE, false);
    Key(SDLK_SPACE, true);
    pf->PumpEvents();
    EXPECT_EQ(pf->Input().presses[vk::Space], 2);
}

TEST_F(SdlInputTest, MouseButtonsAndTheCloseRequest) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    pf->PumpEvents();
    EXPECT_EQ(pf->TakeInput().mousePresses[1], 1);
    EXPECT_EQ(pf->TakeInput().mousePresses[1], 0);
    EXPECT_FALSE(pf->QuitRequested());

    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    pf->PumpEvents();
    EXPECT_TRUE(pf->QuitRequested());
}

TEST_F(SdlInputTest, TheWindowCloseEventAsksToQuit) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(pf->Window());
    SDL_PushEvent(&e);
    pf->PumpEvents();
    EXPECT_TRUE(pf->QuitRequested());
}

TEST(SdlAxisTest, RawAxisValuesMapOntoMinusOneToOne) {
    const struct {
        Sint16 raw;
        float want;
    } cases[] = {
        {-32768, -1.0f}, {-32767, -1.0f}, {0, 0.0f}, {32767, 1.0f}, {16384, 16384 / 32767.0f}, {-1, -1 / 32767.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(AxisValue(c.raw), c.want) << c.raw;
}

TEST_F(SdlInputTest, TheFirstJoypadIsReadAndForgottenWhenItGoes) {
    EXPECT_FALSE(pf->Input().joyPresent);
    // The offscreen window never has the focus, and SDL drops the pad's
    // events for unfocused programs unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pf->PumpEvents();
    ASSERT_TRUE(pf->Input().joyPresent) << "picked up when it is plugged in";

    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 1, 32767);
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    pf->PumpEvents();
    EXPECT_EQ(pf->JoyAxis(0), -1.0f);
    EXPECT_EQ(pf->JoyAxis(1), 1.0f);
    EXPECT_TRUE(pf->JoyButtonDown(2));
    EXPECT_FALSE(pf->JoyButtonDown(1));

    SDL_JoystickSetVirtualButton(pad, 2, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pad, 0, 0);
    pf->PumpEvents();
    EXPECT_FALSE(pf->JoyButtonDown(2));
    EXPECT_TRUE(pf->JoyButtonDown(0));
    EXPECT_EQ(pf->JoyAxis(0), 0.0f);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    pf->PumpEvents();
    EXPECT_FALSE(pf->Input().joyPresent);
    EXPECT_FALSE(pf->JoyButtonDown(0)) << "nothing stays held once the pad is gone";
    EXPECT_EQ(pf->Input().joyButtons[0], false);
    EXPECT_EQ(pf->JoyAxis(1), 0.0f);
}

// ---- pacing, on made-up clock readings (nanoseconds) ----

constexpr std::int64_t kSlot = kSecondNs / 60;  // rounded down; slots are rounded up

TEST(FrameScheduleTest, DeadlinesAreCountedFromTheOpeningAndDoNotDrift) {
    FrameSchedule s;
    s.Restart(1000);
    std::int64_t now = 1000;
    for (int k = 1; k <= 120; ++k) {
        const std::int64_t d = s.Next(now);
        EXPECT_EQ(d, SlotTime(1000, k));
        now = d + 3'000'000 * (k % 3 == 0);  // woken late now and then, up to 3 ms
    }
    EXPECT_EQ(SlotTime(1000, 120), 1000 + 2 * kSecondNs) << "120 frames are exactly two seconds";
}

TEST(FrameScheduleTest, FallingBehindOrFarAheadRestartsFromNow) {
    const struct {
        const char* name;
        std::int64_t start, now;
        std::int64_t want;       // the first deadline
        std::int64_t wantNext;   // the one after it, woken at the first
    } cases[] = {
        {"on time", 0, 0, SlotTime(0, 1), SlotTime(0, 2)},
        {"late within the slot", 0, kSlot, SlotTime(0, 1), SlotTime(0, 2)},
        {"behind: goes at once", 0, 5 * kSlot, 5 * kSlot, 5 * kSlot + SlotTime(0, 1)},
        {"more than a second ahead", 3 * kSecondNs, kSecondNs, kSecondNs, kSecondNs + SlotTime(0, 1)},
        {"less than a second ahead", kSecondNs / 2, 0, SlotTime(kSecondNs / 2, 1), SlotTime(kSecondNs / 2, 2)},
    };
    for (const auto& c : cases) {
        FrameSchedule s;
        s.Restart(c.start);
        const std::int64_t d = s.Next(c.now);
        EXPECT_EQ(d, c.want) << c.name;
        EXPECT_EQ(s.Next(d), c.wantNext) << c.name;
    }
}

TEST(FrameTickerTest, AWaitAbsorbsEveryTickThatCameSinceTheLast) {
    FrameTicker t(0);
    // Right after the start no tick has come: wait for the first.
    EXPECT_EQ(t.WaitUntil(0), SlotTime(0, 1));
    t.Returned(SlotTime(0, 1));
    EXPECT_EQ(t.WaitUntil(SlotTime(0, 1) + 1000), SlotTime(0, 2)) << "one tick per wait";
    // Ten ticks go by during a slow frame: the next wait returns at once ...
    const std::int64_t late = SlotTime(0, 11) + 5000;
    EXPECT_EQ(t.WaitUntil(late), late);
    t.Returned(late);
    // ... and they count as one: the wait after waits for tick 12.
    EXPECT_EQ(t.WaitUntil(late), SlotTime(0, 12));
    EXPECT_EQ(t.Tick(SlotTime(0, 12)), 12);
    EXPECT_EQ(t.Tick(SlotTime(0, 12) - 1), 11);
}

// In step with the flip's schedule, a frame that slept to its slot finds its
// tick already come (one sleep a frame, not two); the first wait returns at
// once, and a frame that overruns its slot still waits for the next tick.
TEST(FrameTickerTest, InStepWithTheFlipsScheduleAFrameSleepsOnce) {
    const std::int64_t start = 5 * kSecondNs;
    FrameSchedule s;
    s.Restart(start);
    FrameTicker t = FrameTicker::InStepWith(start);
    EXPECT_EQ(t.WaitUntil(start), start) << "the first frame does not wait";
    t.Returned(start);
    for (int k = 1; k <= 120; ++k) {
        const std::int64_t slot = s.Next(start + (k - 1) * kSlot + 1000);  // the frame's work done, then the flip
        ASSERT_EQ(t.WaitUntil(slot + 20'000), slot + 20'000) << "frame " << k;  // woken 20 us late
        t.Returned(slot + 20'000);
    }
    // A wait that comes too early (no flip since the last one) waits for the tick.
    const std::int64_t now = SlotTime(start, 120) + 30'000;
    EXPECT_EQ(t.WaitUntil(now), SlotTime(start, 121));
}

}  // namespace
}  // namespace zavok
