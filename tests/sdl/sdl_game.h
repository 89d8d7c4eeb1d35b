// The whole game on the real SDL platform (offscreen video), for the tests
// of what the game meets in the window.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/sdl_platform.h"
#include "shell/game.h"

namespace zavok {

// The game on an SDL platform, stepped as the program's main loop does,
// in a fresh working folder (the best-score file is written at GAME OVER).
class SdlGame {
public:
    explicit SdlGame(const char* audioDriver, GameOptions options = GameOptions{0, 1}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, audioDriver, SDL_HINT_OVERRIDE);
        // The offscreen window never has the focus: the pad's events must
        // still come, and the game must not pause.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        old_ = std::filesystem::current_path();
        std::string d = (std::filesystem::temp_directory_path() / "zavok-sdl-game-XXXXXX").string();
        if (mkdtemp(d.data())) dir_ = d;
        std::filesystem::current_path(dir_);
        pf = std::make_unique<SdlPlatform>(SdlSettings{1, false});
        ok = pf->Init();
        if (!ok) return;
        g = std::make_unique<Game>(*pf, options);
        ok = g->Startup(g->pf.Millis());
    }
    ~SdlGame() {
        g.reset();
        pf.reset();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool Step() {
        pf->PumpEvents();
        return g->Step(g->pf.TakeInput());
    }
    // Title (PLAY) -> intro -> level. The intro's count is moved on so that
    // the test does not sit through its two and a half seconds.
    void ToLevel() {
        pf->TapKey(vk::Enter);
        ASSERT_TRUE(Step());
        ASSERT_EQ(g->flow.screen, Screen::Intro);
        g->flow.introFrames = 147;
        for (int i = 0; i < 5 && g->flow.screen != Screen::Level; ++i) ASSERT_TRUE(Step());
        ASSERT_EQ(g->flow.screen, Screen::Level);
    }
    // Esc -> GAME OVER -> Space -> title, and one title frame.
    void ThroughGameOver() {
        pf->TapKey(vk::Esc);
        ASSERT_TRUE(Step());
        ASSERT_EQ(g->flow.screen, Screen::GameOver);
        ASSERT_TRUE(Step());
        pf->TapKey(vk::Space);
        ASSERT_TRUE(Step());
        ASSERT_EQ(g->flow.screen, Screen::Title);
        ASSERT_TRUE(Step());
    }

    bool ok = false;
    std::unique_ptr<SdlPlatform> pf;
    std::unique_ptr<Game> g;

private:
    std::filesystem::path old_, dir_;
};

}  // namespace zavok
