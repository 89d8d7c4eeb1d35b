// Title, options, level intro, game over and credits.
//
// Entering a screen runs its entry actions, makes it the current screen and
// abandons the rest of the frame that entered it. Each *Frame routine is one
// pass of that screen's loop; a frame that enters another screen returns at
// once, without drawing anything more and without a flip.
#include <string>

#include "shell/game.h"

namespace zavok {

namespace {

// Ten lines in the built-in font, at most 39 characters each: thanks for
// playing, how the game came about and who made it, the music, our thanks.
constexpr const char* kCreditLines[10] = {
    "Thank you for playing ZAVOK!",
    "We hope you enjoyed the flight.",
    "It began as one small idea: a dragon,",
    "a sky of odd foes and a boss to beat.",
    "Written, drawn and scored from scratch",
    "by the zavok team.",
    "Music: ours, via our chiptune generator",
    "Thanks to all who tested every wave,",
    "to the friends who cheered us on,",
    "and to you for flying to the end.",
};

}  // namespace

void Game::Enter(Screen to) {
    if (to != Screen::Exit) {
        flow.SetActive(flow.screen, 0);
        flow.SetActive(to, 1);
    }
    switch (to) {
        case Screen::Title:
            // The title music starts afresh on every entry; a game begun
            // here starts with the first level.
            flow.titleMusicChannel = pf.PlaySound(assets.introMusic);
            flow.levelIndex = 0;
            flow.continuing = 0;
            break;
        case Screen::Options: pf.StopPlayback(flow.titleMusicChannel); break;
        case Screen::Intro:
            pf.StopPlayback(flow.titleMusicChannel);
            pf.PlaySound(assets.bubbles);
            flow.introFrames = 0;
            break;
        case Screen::Level:
            flow.gameMusicChannel = pf.PlaySound(assets.inGameMusic);
            ResetGame();
            break;
        case Screen::GameOver:
            // Only a Space pressed while GAME OVER shows leaves it.
            input.FlushKeys();
            world.EmptyLists();
            pf.StopPlayback(flow.gameMusicChannel);
            SettleBestScore();
            break;
        case Screen::Credits:
            pf.StopPlayback(flow.gameMusicChannel);
            world.EmptyLists();
            break;
        case Screen::Exit: flow.exitStatus = 0; break;
    }
    flow.screen = to;
    flow.frameLeft = true;
}

// ---- title ----

void Game::TitleFrame() {
    pf.WaitFrameTimer();
    pf.Clear();
    // No colour of its own: the picture takes the colour in force.
    pf.DrawImage(*assets.finalTitle, 0, 0.0f, 0.0f);

    pf.SetBlend(Blend::Alpha);
    pf.SetAlpha(0.5f);
    pf.SetColour(255, 100, 50);
    if (flow.titleChoice == 0) pf.FillRect(0.0f, 120.0f, 320.0f, 13.0f);
    if (flow.titleChoice == 1) pf.FillRect(0.0f, 135.0f, 320.0f, 13.0f);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);

    pf.SetColour(255, 150, 50);
    pf.DrawText("PLAY", 95.0f, 120.0f);
    pf.DrawText("OPTIONS", 95.0f, 135.0f);
    pf.SetColour(255, 255, 150);

    // The first test that holds confirms: a pending click survives an Enter.
    if (input.Pressed(Action::Confirm)) {
        if (flow.titleChoice == 0) {
            input.FlushKeys();
            Enter(Screen::Intro);
            return;
        }
        if (flow.titleChoice == 1) {
            input.FlushKeys();
            Enter(Screen::Options);  // the music plays on until the options screen stops it
            return;
        }
    }

    if (input.Pressed(Action::Back)) {
        Enter(Screen::Exit);
        return;
    }

    // Both tests always run, so Down wins when both keys were pressed.
    if (input.Pressed(Action::MenuUp)) flow.titleChoice = 0;
    if (input.Pressed(Action::MenuDown)) flow.titleChoice = 1;

    DrawScanlines(0.2f);
    pf.Flip();
}

// ---- options ----

void Game::OptionsFrame() {
    pf.Clear();
    pf.SetColour(255, 150, 50);
    pf.DrawText("KEYBOARD", 160.0f, 100.0f);
    pf.DrawText("JOYPAD  ", 160.0f, 120.0f);

    pf.SetBlend(Blend::Alpha);
    pf.SetAlpha(0.5f);
    pf.SetColour(255, 100, 50);
    if (flow.optionsChoice == 0) pf.FillRect(0.0f, 100.0f, 320.0f, 13.0f);
    if (flow.optionsChoice == 1) pf.FillRect(0.0f, 120.0f, 320.0f, 13.0f);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);
    pf.SetColour(255, 150, 50);

    // Up and Down are read before Enter: Down and Enter together pick JOYPAD.
    if (input.Pressed(Action::MenuUp)) flow.optionsChoice = 0;
    if (input.Pressed(Action::MenuDown)) flow.optionsChoice = 1;

    // The keyboard's Enter only: the joypad's choice is not taken here.
    if (input.Pressed(Action::Confirm, Devices::KeysOnly)) {
        if (flow.optionsChoice == 0) {
            input.FlushKeys();
            flow.useKeyboard = 1;
            Enter(Screen::Title);
            return;
        }
        if (flow.optionsChoice == 1) {
            input.FlushKeys();
            flow.useJoypad = 1;
            Enter(Screen::Title);
            return;
        }
    }

    DrawScanlines(0.3f);
    pf.Flip();
}

// ---- level intro ----

void Game::IntroFrame() {
    pf.Clear();
    DrawBitmapText(levels[static_cast<std::size_t>(flow.levelIndex)]->introText, 60, 120, 16);  // in the colour in force
    ++flow.introFrames;
    if (flow.introFrames >= 150) {
        // The 150th frame is drawn but never shown: the level starts here.
        input.FlushKeys();
        Enter(Screen::Level);
        return;
    }
    DrawScanlines(0.3f);
    pf.Flip();
}

// ---- game over ----

void Game::GameOverFrame() {
    CatchUpBestScore();
    pf.Clear();
    pf.SetColour(255, 50, 50);
    DrawBitmapText("GAME OVER", 60, 20, 16);

    pf.SetColour(255, 200, 55);
    pf.DrawText("SCORE", 50.0f, 50.0f);
    pf.DrawText(std::to_string(run.score), 50.0f, 70.0f);
    pf.DrawText("BEST SCORE", 170.0f, 50.0f);
    pf.DrawText(std::to_string(run.bestScore), 170.0f, 70.0f);
    pf.SetColour(255, 255, 255);

    DrawScanlines(0.3f);

    if (input.Pressed(Action::Continue)) {
        input.FlushKeys();
        Enter(Screen::Title);
        return;
    }
    pf.Flip();
}

// ---- credits ----

void Game::CreditsFrame() {
    pf.Clear();
    pf.SetColour(255, 50, 50);
    DrawBitmapText("CREDITS", 60, 0, 16);

    // The grey stays in force: the title's first picture is drawn in it.
    pf.SetColour(176, 176, 176);
    for (int i = 0; i < 10; ++i) pf.DrawText(kCreditLines[i], 5.0f, static_cast<float>(40 + 20 * i));

    // The keys are not flushed: what was pressed here still counts on the title.
    if (input.Pressed(Action::Back)) {
        Enter(Screen::Title);
        return;
    }
    pf.Flip();
}

}  // namespace zavok
