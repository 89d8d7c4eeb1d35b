// The dragon's shots: flight, look, reach, and their hits on enemies and the
// boss.
#include "shell/game.h"

namespace zavok {

namespace {

TPlayerShot* MakeShot(Game& g, float x, float y, ShotColour colour, float dx, float dy, float spin) {
    auto* s = new TPlayerShot;
    s->x = x;
    s->y = y;
    s->dx = dx;
    s->dy = dy;
    s->colour = colour;
    s->spin = spin;
    s->AddTo(g.playerShotList);
    return s;
}

// How far right a stream spark may fly before it dies.
float ReachLimit(const Game& g) {
    switch (g.scoreStage) {
        case 0: return g.dragonX + 50.0f;
        case 1: return g.dragonX + 100.0f;
        case 2: return g.dragonX + 150.0f;
        case 3: return g.dragonX + 200.0f;
        default: return 270.0f;
    }
}

}  // namespace

TPlayerShot* TPlayerShot::CreateShot(Game& g, float x, float y, ShotColour colour) {
    return MakeShot(g, x, y, colour, 5.0f, 0.0f, g.rng.Real(-15.0f, 15.0f));
}

TPlayerShot* TPlayerShot::CreateShotUp(Game& g, float x, float y, ShotColour colour) {
    return MakeShot(g, x, y, colour, 0.0f, -1.0f, 0.0f);
}

TPlayerShot* TPlayerShot::CreateShotDown(Game& g, float x, float y, ShotColour colour) {
    return MakeShot(g, x, y, colour, 0.0f, 1.0f, 0.0f);
}

void TPlayerShot::Update(Game& g) {
    Platform& pf = g.pf;
    // The weapon in force now decides how the shot looks and how far it goes.
    const bool stream = g.dragonWeapon == WeaponStream;

    // 1. Move, a little faster every update.
    dx += 0.15f;
    x += dx;
    y += dy;

    // 2. A stream spark dies at its reach (it still finishes this update).
    if (stream && x >= ReachLimit(g)) Remove();

    // 3. Sparks turn.
    if (stream) angle += spin;

    // 4. Draw: a spark at the shot, or a flame 2 pixels above it.
    pf.SetRotation(angle);
    pf.SetColour(colour.r, colour.g, colour.b);
    if (stream)
        pf.DrawImage(*g.assets.spark, 0, x, y);
    else
        pf.DrawImage(*g.assets.flame, 0, x, y - 2.0f);
    pf.SetRotation(0.0f);
    pf.SetColour(255, 255, 255);

    // Every hit test places the spark (and for the boss also the flame) at the
    // shot's own whole-pixel position, whatever is drawn.
    const int px = TruncToInt(x);
    const int py = TruncToInt(y);

    // 5. Enemies, each in the outline of the strip's first frame. One shot may
    //    hit several overlapping enemies.
    const Picture& spark = *g.assets.spark;
    const Picture& enemyPic = *g.assets.enemyStrip;
    g.enemyList.Walk([&](TEnemy& e) {
        if (e.x < 300.0f && Overlap(spark, 0, px, py, enemyPic, 0, TruncToInt(e.x), TruncToInt(e.y))) {
            g.score += 100;
            e.tintBlue = 0;
            e.hitPoints -= 1;
            if (e.hitPoints == 0) {
                TExplosion::Create(g, e.x, e.y);
                pf.PlaySound(g.assets.exploSnd);
                e.Remove();
                TFruit::Create(g, e.x, e.y, static_cast<int>(g.rng.Real(0.0f, 8.0f)));
            }
            Remove();
        }
        return true;
    });

    // 6. The boss, from the boss phase on: the spark and then the flame, each
    //    against the boss's first frame; both may count in one update.
    if (g.levelFrame >= 7500) {
        const Picture& boss = *g.assets.ballMon;
        const Picture* outlines[] = {g.assets.spark, g.assets.flame};
        for (const Picture* outline : outlines) {
            if (!Overlap(*outline, 0, px, py, boss, 0, g.bossX, g.bossY)) continue;
            g.score += 100;
            pf.PlaySound(g.assets.bossHit);
            g.bossEnergy -= 10;
            Remove();
            g.bossFrame += 1;
            if (g.bossFrame >= 3) g.bossFrame = 1;
        }
    }

    // 7. The boss shows its unhurt face once the fire is released.
    if (g.dragonFiring == 0 && g.bossFrame != 0) g.bossFrame = 0;

    // 8. The boss is beaten: on to the credits, abandoning the frame.
    if (g.bossEnergy <= 0) {
        g.levelActive = 0;
        g.creditsActive = 1;
        g.CreditsScreen();
        return;
    }
}

void Game::PlayerShotPass(ObjectList<TPlayerShot>& list) {
    // Stops at once when a shot has beaten the boss and the credits began.
    list.Walk([&](TPlayerShot& s) {
        s.Update(*this);
        return !frameLeft;
    });
}

}  // namespace zavok
