// The boss: drifts in short straight runs, fades in, and sprays bullets in a
// fan that sweeps back and forth.
#include "enemies/degrees.h"
#include "shell/game.h"

namespace zavok {

void Game::BossUpdate() {
    // 1. A new run in a random direction. The steps are truncated, so the
    //    boss moves 2 pixels a frame along the axes but at most 1 diagonally.
    if (bossRunLeft == 0) {
        const int direction = rng.Int(0, 359);
        bossStepX = static_cast<std::int32_t>(CosDegrees(direction) * bossSpeed);
        bossStepY = static_cast<std::int32_t>(SinDegrees(direction) * bossSpeed);
        bossRunLeft = rng.Int(11, 41);
    }
    // 2. This frame counts toward the run.
    bossRunLeft -= 1;

    // 3. Move, keeping the top-left corner on (or just off) the screen.
    bossX += bossStepX;
    if (bossX >= 320) bossX = 320;
    if (bossX <= 0) bossX = 0;
    bossY += bossStepY;
    if (bossY >= 240) bossY = 240;
    if (bossY <= 0) bossY = 0;

    // 4. The fan swings between 0 and 360 degrees.
    bossSweep += bossSweepStep;
    if (bossSweep >= 360 || bossSweep <= 0) bossSweepStep = -bossSweepStep;

    // 5. Fade in. The opacity stays for whatever is drawn after the boss in
    //    this frame; the level loop puts it back to 1.
    bossAlpha += 0.01f;
    pf.SetAlpha(bossAlpha);

    // 6. Draw.
    pf.DrawImage(*assets.ballMon, bossFrame, static_cast<float>(bossX), static_cast<float>(bossY));

    // 7. One bullet from the centre at every multiple of 45 degrees.
    if (bossSweep >= 0 && bossSweep <= 360 && bossSweep % 45 == 0)
        TEnemyBullet::CreateAngled(*this, static_cast<float>(bossX + 16), static_cast<float>(bossY + 16), bossSweep);
}

}  // namespace zavok
