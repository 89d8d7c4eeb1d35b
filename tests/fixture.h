// A fresh game on the headless platform, for tests of the real game code.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok::testing {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform = std::make_unique<HeadlessPlatform>(1000);
        game = std::make_unique<Game>(*platform, GameOptions{0, 1});
        ASSERT_TRUE(game->Startup(game->pf.Millis()));
        platform->TakeFrame();
    }

    // Runs one frame of the current screen; the draws and sounds of that frame
    // are left in the platform's records.
    bool Step() {
        platform->TakeFrame();
        return game->Step(game->pf.TakeInput());
    }

    // Hands the game the platform's input (and clock), as the start of a
    // frame does, for tests that run a pass on its own.
    void TakeInput() { game->input.Take(platform->TakeInput()); }

    // Puts the game into the first frame of a new level (the reset done), as
    // the level intro would.
    void StartLevel() {
        game->Enter(Screen::Level);
        game->flow.frameLeft = false;
        platform->TakeFrame();
    }

    // The draws of the last frame that show the named picture.
    std::vector<DrawOp> ImageDraws(const std::string& name) const {
        std::vector<DrawOp> out;
        for (const auto& d : platform->draws)
            if (d.kind == DrawOp::Image && d.Name() == name) out.push_back(d);
        return out;
    }

    int CountSound(const std::string& name) const {
        return static_cast<int>(std::count(platform->started.begin(), platform->started.end(), name));
    }

    Game& g() { return *game; }

    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<Game> game;
};

}  // namespace zavok::testing
