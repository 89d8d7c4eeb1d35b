// The level: the new-game reset and one frame of the level loop.
#include "shell/game.h"

namespace zavok {

void Game::RunLevel() {
    screen = Screen::Level;
    frameLeft = true;
    ResetGame();
}

void Game::ResetGame() {
    dragonWeapon = WeaponSingle;
    dragonFallSpeed = 3.25f;
    skyTint[1] = skyTint[2] = 255;
    bossEnergy = 10000;
    dragonSpin = 0;
    scoreStage = 0;
    fruitList.Clear();
    itemList.Clear();
    dragonHit = 0;
    wingClock = static_cast<std::int32_t>(input.Millis());
    levelStartMs = static_cast<std::int32_t>(input.Millis());
    levelFrame = 0;
    lives = 3;
    dragonDead = 0;
    dragonAngle = 0;
    score = 0;
    fireDelay = 8;
    playerShotList.Clear();
    enemyList.Clear();
    explosionList.Clear();
    enemyBulletList.Clear();
    dragonX = 50;
    dragonY = 120;
    dragonFrame = 0;
    dragonSpeedX = 0;
    dragonSpeedY = 0;
    dragonThrust = 0.2f;
    dragonFiring = 0;
    wingFrame = 0;
}

void Game::LevelFrame() {
    pf.WaitFrameTimer();
    pf.Clear();
    pf.SetBlend(Blend::Alpha);
    SceneryPass();
    EnemyPass();
    EnemyBulletPass();
    ItemPass();
    DragonPass();
    if (frameLeft) return;  // the dragon's fall ended: game over
    FruitPass();
    if (levelFrame >= 7500) BossUpdate();
    WaveScript();

    pf.SetColour(255, 230, 230);
    // The clock is read anew for each test, so both messages can show in the
    // frame that crosses the 2000 ms mark.
    const auto sinceStart = [this] { return MillisSince(input.Millis(), static_cast<std::uint32_t>(levelStartMs)); };
    if (sinceStart() <= 2000) DrawBitmapText("READY", 60, 90, 16);
    if (sinceStart() >= 2000 && sinceStart() <= 3000) DrawBitmapText("GO <<", 60, 90, 16);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);

    PlayerShotPass(playerShotList);
    if (frameLeft) return;  // the boss was beaten: credits
    ExplosionPass();
    DrawHud();

    if (input.KeyDown(vk::P)) {
        levelActive = 0;
        creditsActive = 1;
        CreditsScreen();
        return;
    }
    if (input.KeyPressed(vk::Esc)) {
        levelActive = 0;
        gameOverActive = 1;
        GameOverScreen();
        return;
    }
    pf.Flip();
}

}  // namespace zavok
