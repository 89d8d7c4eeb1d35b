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
    static constexpr void (Game::*kPasses[])() = {
        &Game::LevelFrameBegins, &Game::SceneryPass,    &Game::EnemyPass,   &Game::EnemyBulletPass,
        &Game::ItemPass,         &Game::DragonPass,     &Game::FruitPass,   &Game::BossPass,
        &Game::WaveScript,       &Game::StartMessages,  &Game::ShotPass,    &Game::ExplosionPass,
        &Game::DrawHud,          &Game::LevelKeys,      &Game::LevelFrameEnds,
    };
    for (const auto pass : kPasses) {
        (this->*pass)();
        if (flow.frameLeft) return;
    }
}

void Game::LevelFrameBegins() {
    pf.WaitFrameTimer();
    pf.Clear();
    pf.SetBlend(Blend::Alpha);
}

void Game::BossPass() {
    if (run.levelFrame >= Level().bossFrom) BossUpdate();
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

void Game::ShotPass() { PlayerShotPass(lists.playerShotList); }

void Game::LevelKeys() {
    if (input.KeyDown(vk::P))
        Enter(Screen::Credits);
    else if (input.KeyPressed(vk::Esc))
        Enter(Screen::GameOver);
}

void Game::LevelFrameEnds() { pf.Flip(); }

}  // namespace zavok
