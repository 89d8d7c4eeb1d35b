// What the program adds around the game, worked through SDL events on the
// offscreen video driver: hotkeys that never reach the game's keys, pausing,
// screenshots, game controllers and the d-pad (SDL's virtual joysticks).
#include <gtest/gtest.h>
#include <dirent.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/embedded.h"
#include "platform/sdl/sdl_platform.h"
#include "renderer_param.h"

namespace zavok {
namespace {

// Feeds SDL events, virtual joysticks and direct calls to a SdlPlatform and checks what reaches
// the game's input and what the program does itself. Key only queues an event, and nothing happens
// until PumpEvents; Focus queues and pumps in one go. Each test starts from a newly opened display
// with its input emptied, and Open may be called again to start over with other settings. Pausing
// has several independent causes, and the tests follow the clock, the picture, the drawing state
// and the sound through it.
class SdlExtrasTest : public ::testing::TestWithParam<RendererChoice> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Open(SdlSettings{});
    }
    void Open(SdlSettings settings) {
        // The old platform must go before the new one is built. Without this, make_unique would
        // construct the second while the first still existed, and the first would be torn down
        // afterwards, although both use the same SDL.
        pf.reset();
        // Whatever renderer the caller's settings name is replaced, so a reopened display stays on
        // the one this run is for.
        settings.renderer = GetParam();
        pf = std::make_unique<SdlPlatform>(settings);
        ASSERT_TRUE(pf->Init()) << pf->Error();
        ASSERT_TRUE(pf->OpenDisplay(320, 240, 0)) << pf->Error();
        pf->PumpEvents();  // whatever the window's opening queued
        pf->Input().held.fill(false);
        pf->TakeInput();
        // The offscreen window never has the focus; SDL drops a pad's
        // events for unfocused programs unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    // The modifiers travel in the event itself: pressing Alt with one call does not add Alt to the
    // next, so each call made with Alt down has to pass it. `repeat` marks the auto-repeat of a
    // key already held.
    void Key(SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        e.window.windowID = SDL_GetWindowID(pf->Window());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        pf->PumpEvents();
    }
    // A frame of the game: a few coloured shapes under its own drawing state.
    void DrawFrame(int shade) {
        pf->SetBlend(Blend::Mask);
        pf->SetAlpha(1.0f);
        pf->SetColour(20, 40, shade);
        pf->FillRect(0, 0, 320, 240);
        pf->SetColour(250, 200, 10);
        pf->FillRect(30, 100, 260, 40);  // right under where "PAUSED" goes
        // From here the state is far from the defaults: additive, half transparent, scaled and
        // turned. A pause that drew with it would come out wrong, and one that did not put it back
        // would fail SameState.
        pf->SetBlend(Blend::Add);
        pf->SetAlpha(0.5f);
        pf->SetColour(10, 20, 30);
        pf->SetScale(2.0f, 0.5f);
        pf->SetRotation(15.0f);
        pf->Flip();
    }
    std::vector<std::uint8_t> Screen() {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(pf->ReadScreen(rgba));
        return rgba;
    }
    std::unique_ptr<SdlPlatform> pf;
};

// The floats are compared exactly, because a state that was saved and put back has no rounding in
// it.
bool SameState(const DrawState& a, const DrawState& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.alpha == b.alpha && a.blend == b.blend && a.scaleX == b.scaleX &&
           a.scaleY == b.scaleY && a.rotation == b.rotation;
}

// ---- hotkeys ----

TEST(SdlHotkeyTest, OnlyTheProgramsOwnKeysAreHotkeys) {
    // Enter counts only with Alt, either one, and not with Ctrl; Alt does not make a hotkey of
    // Space. F12 works with Shift held too. Escape and P are close to what such a program might
    // claim, and must stay the game's.
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        Hotkey want;
    } cases[] = {
        {SDLK_F11, KMOD_NONE, Hotkey::ToggleFullscreen}, {SDLK_RETURN, KMOD_LALT, Hotkey::ToggleFullscreen},
        {SDLK_RETURN, KMOD_RALT, Hotkey::ToggleFullscreen}, {SDLK_KP_ENTER, KMOD_LALT, Hotkey::ToggleFullscreen},
        {SDLK_F12, KMOD_NONE, Hotkey::Screenshot},         {SDLK_F12, KMOD_LSHIFT, Hotkey::Screenshot},
        {SDLK_PAUSE, KMOD_NONE, Hotkey::Pause},            {SDLK_F1, KMOD_NONE, Hotkey::Pause},
        {SDLK_RETURN, KMOD_NONE, Hotkey::None},
        {SDLK_RETURN, KMOD_LCTRL, Hotkey::None},           {SDLK_p, KMOD_NONE, Hotkey::None},
        {SDLK_ESCAPE, KMOD_NONE, Hotkey::None},            {SDLK_F10, KMOD_NONE, Hotkey::None},
        {SDLK_SPACE, KMOD_LALT, Hotkey::None},
    };
    for (const auto& c : cases) EXPECT_EQ(HotkeyOf(c.key, c.mod), c.want) << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

TEST_P(SdlExtrasTest, HotkeysNeverReachTheGamesKeys) {
    char dir[] = "/tmp/zavok-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_PICTURES_DIR", dir, 1);
    const bool wasFullscreen = pf->Fullscreen();
    for (SDL_Keycode k : {SDLK_F11, SDLK_F12, SDLK_PAUSE}) {
        Key(k, true);
        // A repeat must do nothing. If it counted, Pause would be switched on and off again, F12
        // would leave two files, and F11 with Alt+Enter would make three switches of full screen
        // instead of two.
        Key(k, true, KMOD_NONE, true);
        Key(k, false);
    }
    Key(SDLK_LALT, true, KMOD_LALT);
    Key(SDLK_RETURN, true, KMOD_LALT);
    Key(SDLK_RETURN, false, KMOD_LALT);
    Key(SDLK_LALT, false);
    pf->PumpEvents();
    const InputState& in = pf->Input();
    for (int code = 0; code < kKeyCount; ++code) {
        if (code == 18) continue;  // Alt itself is an ordinary key
        EXPECT_FALSE(in.held[static_cast<std::size_t>(code)]) << code;
        EXPECT_EQ(in.presses[static_cast<std::size_t>(code)], 0) << code;
    }
    // Exactly one press of Alt got through, though it was also half of a hotkey.
    EXPECT_EQ(in.presses[18], 1);
    // ... yet each did its work: paused, two switches of full screen, a file.
    EXPECT_TRUE(pf->Paused());
    EXPECT_EQ(pf->Fullscreen(), wasFullscreen) << "F11 and Alt+Enter switched twice";
    int files = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("zavok-", 0) == 0) {
                ++files;
                unlink((std::string(dir) + "/" + e->d_name).c_str());
            }
        closedir(d);
    }
    EXPECT_EQ(files, 1);
    rmdir(dir);
    unsetenv("XDG_PICTURES_DIR");
}

TEST_P(SdlExtrasTest, AKeyHeldBeforeAltStillReachesTheGameWhenReleased) {
    // Enter goes to the game; Alt comes later; Enter's release must follow it.
    Key(SDLK_RETURN, true);
    Key(SDLK_LALT, true, KMOD_LALT);
    Key(SDLK_RETURN, true, KMOD_LALT, true);  // auto-repeat with Alt now down
    // By its modifiers this release looks like the hotkey, but the press went to the game, and the
    // release has to go where the press went. The repeat before it must neither switch to full
    // screen nor count as a second press.
    Key(SDLK_RETURN, false, KMOD_LALT);
    pf->PumpEvents();
    EXPECT_FALSE(pf->KeyDown(vk::Enter)) << "Enter stuck down in the game";
    EXPECT_EQ(pf->Input().presses[vk::Enter], 1);
    EXPECT_FALSE(pf->Fullscreen());
    // A key whose hotkey release was lost (the focus went) is a game key again.
    Key(SDLK_LALT, false);
    Key(SDLK_F12, true);  // no release comes
    pf->PumpEvents();
    // 123 is the key code of F12. The hotkey press, left without its release, must not show as a
    // key held in the game, nor get in the way of the Enter that follows.
    EXPECT_FALSE(pf->KeyDown(123));
    Key(SDLK_RETURN, true);
    Key(SDLK_RETURN, false);
    pf->PumpEvents();
    EXPECT_EQ(pf->Input().presses[vk::Enter], 2);
    EXPECT_FALSE(pf->KeyDown(vk::Enter));
}

TEST_P(SdlExtrasTest, FullScreenSwitchesBackAndForth) {
    EXPECT_FALSE(pf->Fullscreen());
    Key(SDLK_F11, true);
    Key(SDLK_F11, false);
    pf->PumpEvents();
    EXPECT_TRUE(pf->Fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(pf->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The right Alt with Enter undoes what F11 did: both work the same switch.
    Key(SDLK_RETURN, true, KMOD_RALT);
    Key(SDLK_RETURN, false, KMOD_RALT);
    pf->PumpEvents();
    EXPECT_FALSE(pf->Fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(pf->Window(), &w, &h);
    EXPECT_EQ(w % 320, 0);
    EXPECT_EQ(w / 320, h / 240) << "back to a whole multiple of the picture: " << w << "x" << h;
}

TEST_P(SdlExtrasTest, TheWindowOpensAtTheScaleAskedFor) {
    for (int k : {1, 3}) {
        // The first setting is the scale: 1 gives 320 x 240 and 3 gives 960 x 720. Each turn of
        // the loop opens a whole new platform.
        Open(SdlSettings{k, true});
        int w = 0, h = 0;
        SDL_GetWindowSize(pf->Window(), &w, &h);
        EXPECT_EQ(w, 320 * k);
        EXPECT_EQ(h, 240 * k);
        EXPECT_TRUE(SDL_GetWindowFlags(pf->Window()) & SDL_WINDOW_RESIZABLE);
    }
}

TEST_P(SdlExtrasTest, TheFullScreenBuildFallsBackToTheDesktopsFullScreen) {
    // The offscreen display has no 320 x 240 mode to switch to.
    ASSERT_TRUE(pf->OpenDisplay(320, 240, 16)) << pf->Error();
    EXPECT_TRUE(pf->Fullscreen());
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one of which is SDL_WINDOW_FULLSCREEN.
    // Comparing with the whole value tells the desktop's full screen from a real change of mode,
    // which a plain test for non-zero would not.
    EXPECT_EQ(SDL_GetWindowFlags(pf->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// ---- pause ----

TEST_P(SdlExtrasTest, PauseShowsTheLastPictureWithPausedAndLeavesTheGameAsItWas) {
    DrawFrame(90);
    const std::vector<std::uint8_t> before = Screen();
    const DrawState state = pf->State();
    const std::uint32_t ms = pf->Millis();

    Key(SDLK_PAUSE, true);
    Key(SDLK_PAUSE, false);
    pf->PumpEvents();
    ASSERT_TRUE(pf->Paused());
    pf->ShowPaused();
    std::vector<std::uint8_t> shown = Screen();
    std::vector<std::uint8_t> game;
    // While paused there are two pictures: ReadScreen gives what is shown, band and letters
    // included, and ReadGamePicture gives what the game last drew.
    ASSERT_TRUE(pf->ReadGamePicture(game));
    EXPECT_EQ(game, before) << "a screenshot while paused is the game's picture";
    // The band across the middle is darker than the picture under it, and
    // carries white letters; the rest is the picture unchanged.
    int changed = 0, white = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::size_t i = static_cast<std::size_t>((y * 320 + x) * 4);
            const bool differs = shown[i] != before[i] || shown[i + 1] != before[i + 1] || shown[i + 2] != before[i + 2];
            // The band is 24 rows in the middle: (240 - 24) / 2 = 108 up to 131. Six letters of 8
            // x 16 take 48 columns, from (320 - 48) / 2 = 136 to 183, and rows 112 to 127.
            const bool inBand = y >= 108 && y < 132;
            if (differs && !inBand) ++outside;
            if (differs && inBand) ++changed;
            if (inBand && shown[i] == 255 && shown[i + 1] == 255 && shown[i + 2] == 255) {
                ++white;
                EXPECT_TRUE(x >= 136 && x < 184 && y >= 112 && y < 128) << "letters outside PAUSED's place " << x << "," << y;
            }
        }
    EXPECT_EQ(outside, 0);
    // Every pixel of the band must differ. That can be asked because DrawFrame leaves no black
    // there, which darkening would not change, and no white, which a letter would not change.
    EXPECT_EQ(changed, 320 * 24);
    EXPECT_GT(white, 60) << "the six letters";
    // Stopped: the clock stands still and the picture does not move.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // Showing the pause again must start from the game's picture. Darkening what is already on the
    // screen would make the band darker each time.
    pf->ShowPaused();
    EXPECT_EQ(Screen(), shown);
    // Of the 120 ms slept at most 20 may show, which allows for the time before the pause took
    // hold.
    EXPECT_LE(pf->Millis() - ms, 20u);

    Key(SDLK_PAUSE, true);
    Key(SDLK_PAUSE, false);
    pf->PumpEvents();
    EXPECT_FALSE(pf->Paused());
    EXPECT_EQ(Screen(), before) << "the game draws on from its own picture";
    EXPECT_TRUE(SameState(pf->State(), state));
    EXPECT_LE(pf->Millis() - ms, 40u) << "the time paused is not counted";
    EXPECT_GE(pf->Millis() + 5, ms);
}

TEST_P(SdlExtrasTest, LosingTheFocusPausesUnlessAutopauseIsOff) {
    Focus(false);
    EXPECT_TRUE(pf->Paused());
    Focus(true);
    EXPECT_FALSE(pf->Paused());
    // The Pause key outlasts the focus coming back.
    Key(SDLK_PAUSE, true);
    pf->PumpEvents();
    Focus(false);
    Focus(true);
    EXPECT_TRUE(pf->Paused());
    // The key is still down from before, so it is let go first to make the next press a new one.
    Key(SDLK_PAUSE, false);
    Key(SDLK_PAUSE, true);
    pf->PumpEvents();
    EXPECT_FALSE(pf->Paused());

    Open(SdlSettings{0, false});
    Focus(false);
    EXPECT_FALSE(pf->Paused());
}

TEST_P(SdlExtrasTest, AHiddenGameWaitsUntilShownWhateverTheFocusDoes) {
    const std::uint32_t ms = pf->Millis();
    // Hiding is a cause of its own beside the key and the focus. The game runs only when none of
    // the three holds it, so neither the focus returning nor SetHidden(false) may end a pause that
    // another began.
    pf->SetHidden(true);
    EXPECT_TRUE(pf->Paused());
    Focus(false);
    Focus(true);
    EXPECT_TRUE(pf->Paused()) << "the focus coming back does not show a hidden game";
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    pf->SetHidden(false);
    EXPECT_FALSE(pf->Paused());
    EXPECT_LE(pf->Millis() - ms, 60u) << "the time hidden is not counted";
    // Nor does being shown again end the player's own pause.
    Key(SDLK_PAUSE, true);
    pf->PumpEvents();
    pf->SetHidden(true);
    pf->SetHidden(false);
    EXPECT_TRUE(pf->Paused());
}

TEST_P(SdlExtrasTest, AWindowMayKeepItsSize) {
    EXPECT_NE(SDL_GetWindowFlags(pf->Window()) & SDL_WINDOW_RESIZABLE, 0u);
    SdlSettings fixed;
    // Scale 1 makes the expected size the picture's own, 320 x 240; the first check shows that
    // windows can be resized unless told otherwise.
    fixed.scale = 1;
    fixed.resizable = false;
    Open(fixed);
    EXPECT_EQ(SDL_GetWindowFlags(pf->Window()) & SDL_WINDOW_RESIZABLE, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(pf->Window(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

TEST_P(SdlExtrasTest, PausingStopsTheSound) {
    if (!pf->AudioOpen()) GTEST_SKIP() << "no audio device";
    pf->RegisterEmbedded("warp01.wav", FindBlob("warp01.wav"));
    const SoundId warp = pf->LoadSound("warp01.wav", true);
    ASSERT_NE(pf->PlaySound(warp), 0);
    ASSERT_GT(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_Paused(-1), 0);
    pf->SetPaused(true);
    // SDL_mixer counts a paused channel as still playing, so Mix_Playing cannot show the pause and
    // Mix_Paused is asked instead. Mix_Playing serves at the end, to show that the sound was held
    // and not stopped for good.
    EXPECT_GT(Mix_Paused(-1), 0);
    pf->SetPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_GT(Mix_Playing(-1), 0) << "the sound goes on";
}

// ---- screenshots ----

TEST_P(SdlExtrasTest, AScreenshotIsThePictureAsAPng) {
    char dir[] = "/tmp/zavok-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_PICTURES_DIR", dir, 1);
    DrawFrame(200);
    const std::vector<std::uint8_t> screen = Screen();
    const std::string first = pf->SaveScreenshot();
    const std::string second = pf->SaveScreenshot();
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_FALSE(first.empty()) << pf->Error();
    EXPECT_EQ(first.rfind(std::string(dir) + "/zavok-", 0), 0u) << first;
    EXPECT_NE(first, second) << "a second shot in the same second gets its own name";

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, first.c_str()));
    EXPECT_EQ(img.width, 320u);
    EXPECT_EQ(img.height, 240u);
    // The format must be set before the buffer is sized, since PNG_IMAGE_SIZE reckons with it:
    // four channels make 320 * 240 * 4 = 307200 bytes. It also gives the same layout as
    // ReadScreen, so the two can be compared byte for byte, alpha included.
    img.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, screen);
    unlink(first.c_str());
    unlink(second.c_str());
    rmdir(dir);
}

// ---- joypads ----

// A virtual pad whose raw buttons SDL knows through a mapping: A, B, X, Y on
// raw buttons 3, 2, 1, 0 and the d-pad on raw buttons 4 to 7.
int AttachMappedPad(Uint16 product) {
    // Returns the device index, or a negative number on failure. The index is only a place in
    // SDL's present list and can shift when pads come or go.
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = 2;
    d.nbuttons = 8;
    d.vendor_id = 0x1209;
    d.product_id = product;
    d.name = "Zavok test pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return index;
    char guid[64];
    // A mapping is tied to a GUID, which can be asked for only once the pad is attached. The
    // product number is part of it, so tests that pass different numbers do not share a mapping.
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string mapping = std::string(guid) +
                                ",Zavok test pad,a:b3,b:b2,x:b1,y:b0,dpleft:b4,dpright:b5,dpup:b6,dpdown:b7,"
                                "leftx:a0,lefty:a1,";
    if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) return -1;
    return index;
}

TEST_P(SdlExtrasTest, AKnownPadsButtonsMeanTheSameAsOnEveryPad) {
    const int index = AttachMappedPad(0x0001);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    // The pad's arrival is itself an event, so the platform learns of it only here. The handle
    // opened below is the test's own, used to work the virtual controls, and is closed separately.
    pf->PumpEvents();
    ASSERT_TRUE(pf->Input().joyPresent);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);

    // Raw button n stands for the game's button (A 0, B 1, X 2, Y 3).
    const struct {
        int raw, game;
    } buttons[] = {{3, 0}, {2, 1}, {1, 2}, {0, 3}};
    for (const auto& b : buttons) {
        SDL_JoystickSetVirtualButton(pad, b.raw, SDL_PRESSED);
        pf->PumpEvents();
        // All four are looked at each time, so a raw number passed straight through would be
        // caught: raw 3 must be game button 0 and nothing else.
        for (int g = 0; g < 4; ++g) EXPECT_EQ(pf->JoyButtonDown(g), g == b.game) << "raw " << b.raw << " game " << g;
        SDL_JoystickSetVirtualButton(pad, b.raw, SDL_RELEASED);
        pf->PumpEvents();
        EXPECT_FALSE(pf->JoyButtonDown(b.game));
    }

    // The d-pad steers like the stick pushed fully; either at full counts.
    const struct {
        Sint16 stickX, stickY;
        bool left, right, up, down;
        float x, y;
    } steer[] = {
        {0, 0, false, false, false, false, 0.0f, 0.0f},
        {0, 0, true, false, false, false, -1.0f, 0.0f},
        {0, 0, false, true, false, true, 1.0f, 1.0f},
        {0, 0, false, false, true, false, 0.0f, -1.0f},
        {16384, 0, true, false, false, false, -1.0f, 0.0f},       // the d-pad beats a half-pushed stick
        {16384, -32768, false, false, false, false, AxisValue(16384), -1.0f},
        {32767, 0, false, false, false, true, 1.0f, 1.0f},
        {-32768, 32767, false, false, false, false, -1.0f, 1.0f},  // the stick alone at full
        {8000, 0, true, true, false, false, AxisValue(8000), 0.0f}, // left and right at once: the stick
    };
    for (const auto& s : steer) {
        // Both axes and all four directions are set for every row, so nothing is left over from
        // the row before.
        SDL_JoystickSetVirtualAxis(pad, 0, s.stickX);
        SDL_JoystickSetVirtualAxis(pad, 1, s.stickY);
        SDL_JoystickSetVirtualButton(pad, 4, s.left ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickSetVirtualButton(pad, 5, s.right ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickSetVirtualButton(pad, 6, s.up ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickSetVirtualButton(pad, 7, s.down ? SDL_PRESSED : SDL_RELEASED);
        pf->PumpEvents();
        EXPECT_EQ(pf->JoyAxis(0), s.x) << s.stickX << " " << s.left << s.right;
        EXPECT_EQ(pf->JoyAxis(1), s.y) << s.stickY << " " << s.up << s.down;
    }
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    pf->PumpEvents();
}

TEST_P(SdlExtrasTest, AnUnknownPadIsReadRawWithItsHatAsTheDpad) {
    // Two axes, four buttons and one hat, with no mapping for it, so SDL does not take it for a
    // game controller and button numbers pass through unchanged.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(index));
    pf->PumpEvents();
    ASSERT_TRUE(pf->Input().joyPresent);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    // The hat points left and up while the stick is pushed right: the hat wins on both axes. Once
    // it is centred the stick's 20000 counts again, and the untouched axis goes to 0.
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTUP);
    SDL_JoystickSetVirtualAxis(pad, 0, 20000);
    pf->PumpEvents();
    EXPECT_TRUE(pf->JoyButtonDown(1));
    EXPECT_FALSE(pf->JoyButtonDown(0));
    EXPECT_EQ(pf->JoyAxis(0), -1.0f);
    EXPECT_EQ(pf->JoyAxis(1), -1.0f);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    pf->PumpEvents();
    EXPECT_EQ(pf->JoyAxis(0), AxisValue(20000));
    EXPECT_EQ(pf->JoyAxis(1), 0.0f);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    pf->PumpEvents();
}

TEST_P(SdlExtrasTest, PadsComeAndGoWhileTheGameRuns) {
    const int first = AttachMappedPad(0x0002);
    ASSERT_GE(first, 0) << SDL_GetError();
    pf->PumpEvents();
    ASSERT_TRUE(pf->Input().joyPresent) << "plugged in while none was there";
    SDL_Joystick* a = SDL_JoystickOpen(first);
    // The instance ID stays with a pad for as long as it is plugged in, unlike its index, so it is
    // what finds this pad again before it is detached.
    const SDL_JoystickID aId = SDL_JoystickInstanceID(a);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(second, 0);
    pf->PumpEvents();
    SDL_Joystick* b = SDL_JoystickOpen(second);
    // This button stays held from here on. It counts for nothing while the first pad is in use,
    // but must be seen as soon as the second takes over, with no new press to announce it.
    SDL_JoystickSetVirtualButton(b, 1, SDL_PRESSED);
    pf->PumpEvents();
    EXPECT_FALSE(pf->JoyButtonDown(1)) << "a second pad is not the first";

    // Held and pushed when it goes: released and centred, nothing crashes.
    SDL_JoystickSetVirtualButton(a, 2, SDL_PRESSED);  // B
    SDL_JoystickSetVirtualButton(a, 4, SDL_PRESSED);  // d-pad left
    SDL_JoystickSetVirtualAxis(a, 1, 32767);
    pf->PumpEvents();
    ASSERT_TRUE(pf->JoyButtonDown(1));
    ASSERT_EQ(pf->JoyAxis(0), -1.0f);
    SDL_JoystickClose(a);
    int aIndex = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == aId) aIndex = i;
    ASSERT_GE(aIndex, 0);
    SDL_JoystickDetachVirtual(aIndex);
    pf->PumpEvents();
    // The pad still plugged in takes over, with its own state.
    EXPECT_TRUE(pf->Input().joyPresent);
    EXPECT_TRUE(pf->JoyButtonDown(1)) << "the other pad's held button";
    // Raw button 2 was held on the pad that went; neither it nor the full push on the two axes may
    // carry over to the one that takes its place.
    EXPECT_FALSE(pf->JoyButtonDown(2));
    EXPECT_EQ(pf->JoyAxis(0), 0.0f);
    EXPECT_EQ(pf->JoyAxis(1), 0.0f);

    SDL_JoystickClose(b);
    // Only one pad is left, so its index is 0.
    SDL_JoystickDetachVirtual(0);
    pf->PumpEvents();
    EXPECT_FALSE(pf->Input().joyPresent);
    for (int i = 0; i < kJoyButtons; ++i) EXPECT_FALSE(pf->JoyButtonDown(i)) << i;
    EXPECT_EQ(pf->JoyAxis(0), 0.0f);
    EXPECT_EQ(pf->JoyAxis(1), 0.0f);
}

// Runs each SdlExtrasTest case once per renderer. The hotkey table is a plain TEST and runs once,
// as it needs no window.
INSTANTIATE_TEST_SUITE_P(Renderers, SdlExtrasTest, BothRenderers(), RendererParamName);

}  // namespace
}  // namespace zavok
