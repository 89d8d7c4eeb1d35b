// The boss: drifts in short straight runs, fades in, and sprays bullets in a
// fan that sweeps back and forth.
#include "enemies/degrees.h"
#include "core/play.h"

namespace zavok {

void BossUpdate(LevelContext& g) {
    // 1. A new run in a random direction. The steps are truncated, so the
    //    boss moves 2 pixels a frame along the axes but at most 1 diagonally.
    if (g.boss.runLeft == 0) {
        const int direction = g.rng.Int(0, 359);
        g.boss.stepX = static_cast<std::int32_t>(CosDegrees(direction) * g.boss.speed);
        g.boss.stepY = static_cast<std::int32_t>(SinDegrees(direction) * g.boss.speed);
        g.boss.runLeft = g.rng.Int(11, 41);
    }
    // 2. This frame counts toward the run.
    g.boss.runLeft -= 1;

    // 3. Move, keeping the top-left corner on (or just off) the screen.
    g.boss.x += g.boss.stepX;
    if (g.boss.x >= 320) g.boss.x = 320;
    if (g.boss.x <= 0) g.boss.x = 0;
    g.boss.y += g.boss.stepY;
    if (g.boss.y >= 240) g.boss.y = 240;
    if (g.boss.y <= 0) g.boss.y = 0;

    // 4. The fan swings between 0 and 360 degrees.
    g.boss.sweep += g.boss.sweepStep;
    if (g.boss.sweep >= 360 || g.boss.sweep <= 0) g.boss.sweepStep = -g.boss.sweepStep;

    // 5. Fade in. The opacity stays for whatever is drawn after the boss in
    //    this frame; the level loop puts it back to 1.
    g.boss.alpha += 0.01f;
    g.pf.SetAlpha(g.boss.alpha);

    // 6. Draw.
    g.pf.DrawImage(*g.assets.ballMon, g.boss.frame, static_cast<float>(g.boss.x), static_cast<float>(g.boss.y));

    // 7. One bullet from the centre at every multiple of 45 degrees.
    if (g.boss.sweep >= 0 && g.boss.sweep <= 360 && g.boss.sweep % 45 == 0)
        TEnemyBullet::CreateAngled(g, static_cast<float>(g.boss.x + 16), static_cast<float>(g.boss.y + 16), g.boss.sweep);
}

}  // namespace zavok
