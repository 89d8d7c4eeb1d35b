// The level: the new-game reset and one frame of the level loop.
#include "shell/game.h"

namespace zavok {

void Game::ResetGame() {
    // A new game starts with the first level; a beaten boss before the last
    // level leads on to the next one, with the score, lives and weapon.
    const LevelDef& def = *levels[static_cast<std::size_t>(flow.levelIndex)];
    if (flow.continuing)
        world.StartLevel(def, input.Millis());
    else
        world.StartGame(def, input.Millis());
}

void Game::LevelFrame() {
    // The passes of one level frame, in order. The dragon's fall, a shot that
    // beats the boss and the keys at the end leave the level: nothing after
    // the pass that left it runs, not even the flip.
    static constexpr void (*kPasses[])(Game&) = {
        [](Game& g) { g.LevelFrameBegins(); },
        [](Game& g) { SceneryPass(g.play); },
        [](Game& g) { EnemyPass(g.play); },
        [](Game& g) { EnemyBulletPass(g.play); },
        [](Game& g) { ItemPass(g.play); },
        [](Game& g) { DragonPass(g.play); },
        [](Game& g) { FruitPass(g.play); },
        [](Game& g) { g.BossPass(); },
        [](Game& g) { WaveScript(g.play); },
        [](Game& g) { g.StartMessages(); },
        [](Game& g) { PlayerShotPass(g.play, g.lists.playerShotList); },
        [](Game& g) { ExplosionPass(g.play); },
        [](Game& g) { g.DrawHud(); },
        [](Game& g) { g.LevelKeys(); },
        [](Game& g) { g.LevelFrameEnds(); },
    };
    for (const auto pass : kPasses) {
        pass(*this);
        if (flow.frameLeft) return;
    }
}

void Game::LevelFrameBegins() {
    pf.WaitFrameTimer();
    pf.Clear();
    pf.SetBlend(Blend::Alpha);
}

void Game::BossPass() {
    if (run.levelFrame >= Level().bossFrom) BossUpdate(play);
}

void Game::StartMessages() {
    pf.SetColour(255, 230, 230);
    // The clock is read anew for each test, so both messages can show in the
    // frame that crosses the 2000 ms mark.
    const auto sinceStart = [this] { return MillisSince(input.Millis(), static_cast<std::uint32_t>(run.levelStartMs)); };
    if (sinceStart() <= 2000) DrawBitmapText("READY", 60, 90, 16);
    if (sinceStart() >= 2000 && sinceStart() <= 3000) DrawBitmapText("GO <<", 60, 90, 16);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);
}

void Game::LevelKeys() {
    if (input.Held(Action::SkipToCredits))
        play.Report(WorldEvent::LeaveForCredits);
    else if (input.Pressed(Action::Back))
        play.Report(WorldEvent::LeaveForGameOver);
}

void Game::LevelFrameEnds() { pf.Flip(); }

void Game::Happened(WorldEvent e) {
    switch (e) {
        case WorldEvent::FallEnded:
        case WorldEvent::LeaveForGameOver: Enter(Screen::GameOver); break;
        case WorldEvent::LeaveForCredits: Enter(Screen::Credits); break;
        case WorldEvent::BossBeaten:
            if (static_cast<std::size_t>(flow.levelIndex) + 1 < levels.size()) {
                // On to the next level's intro: this level's music and
                // objects go, the game goes on.
                pf.StopPlayback(flow.gameMusicChannel);
                world.EmptyLists();
                ++flow.levelIndex;
                flow.continuing = 1;
                Enter(Screen::Intro);
            } else {
                Enter(Screen::Credits);
            }
            break;
    }
}

}  // namespace zavok
