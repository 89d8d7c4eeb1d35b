// The boss: drifts in short straight runs, fades in, and sprays bullets in a
// fan that sweeps back and forth.
#include "enemies/degrees.h"
#include "shell/game.h"

namespace zavok {

void Game::BossUpdate() {
    // 1. A new run in a random direction. The steps are truncated, so the
    //    boss moves 2 pixels a frame along the axes but at most 1 diagonally.
    if (boss.runLeft == 0) {
        const int direction = rng.Int(0, 359);
        boss.stepX = static_cast<std::int32_t>(CosDegrees(direction) * boss.speed);
        boss.stepY = static_cast<std::int32_t>(SinDegrees(direction) * boss.speed);
        boss.runLeft = rng.Int(11, 41);
    }
    // 2. This frame counts toward the run.
    boss.runLeft -= 1;

    // 3. Move, keeping the top-left corner on (or just off) the screen.
    boss.x += boss.stepX;
    if (boss.x >= 320) boss.x = 320;
    if (boss.x <= 0) boss.x = 0;
    boss.y += boss.stepY;
    if (boss.y >= 240) boss.y = 240;
    if (boss.y <= 0) boss.y = 0;

    // 4. The fan swings between 0 and 360 degrees.
    boss.sweep += boss.sweepStep;
    if (boss.sweep >= 360 || boss.sweep <= 0) boss.sweepStep = -boss.sweepStep;

    // 5. Fade in. The opacity stays for whatever is drawn after the boss in
    //    this frame; the level loop puts it back to 1.
    boss.alpha += 0.01f;
    pf.SetAlpha(boss.alpha);

    // 6. Draw.
    pf.DrawImage(*assets.ballMon, boss.frame, static_cast<float>(boss.x), static_cast<float>(boss.y));

    // 7. One bullet from the centre at every multiple of 45 degrees.
    if (boss.sweep >= 0 && boss.sweep <= 360 && boss.sweep % 45 == 0)
        TEnemyBullet::CreateAngled(*this, static_cast<float>(boss.x + 16), static_cast<float>(boss.y + 16), boss.sweep);
}

}  // namespace zavok
