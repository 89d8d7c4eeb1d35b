// Enemies: motion along their paths or straight across, drawing, their single
// shot, and contact with the dragon.
#include "shell/game.h"

namespace zavok {

TEnemy* TEnemy::CreateOnPath(Game& g, float x, float y, std::uint8_t kind, int startX, int startY, int ctrl1X,
                             int ctrl1Y, int endX, int endY, int ctrl2X, int ctrl2Y, int frame) {
    auto* e = new TEnemy;
    e->x = x;
    e->y = y;
    e->kind = kind;
    e->startX = startX;
    e->startY = startY;
    e->ctrl1X = ctrl1X;
    e->ctrl1Y = ctrl1Y;
    e->endX = endX;
    e->endY = endY;
    e->ctrl2X = ctrl2X;
    e->ctrl2Y = ctrl2Y;
    e->frame = frame;
    e->t = 0;
    e->age = 0;
    e->fireClock = 0;
    e->hitPoints = 2;
    e->tintBlue = 255;
    e->AddTo(g.lists.enemyList);
    return e;
}

TEnemy* TEnemy::CreateStraight(Game& g, float x, float y, std::uint8_t kind, float speed, int frame) {
    auto* e = new TEnemy;
    e->x = x;
    e->y = y;
    e->kind = kind;
    e->speed = speed;
    e->frame = frame;
    e->age = 0;
    e->hitPoints = 5;
    e->AddTo(g.lists.enemyList);
    return e;
}

namespace {

// The point of a cubic Bezier at t (t may run past 1: the polynomial goes on).
double Bezier(double t, int start, int ctrl1, int ctrl2, int end) {
    const double u = 1.0 - t;
    return start * u * u * u + 3.0 * ctrl1 * u * u * t + 3.0 * ctrl2 * u * t * t + end * t * t * t;
}

}  // namespace

void TEnemy::Update(Game& g) {
    // 1. Motion, ageing and the single shot of the kinds that fire one.
    if (kind <= 9) {
        const double tt = t;
        x = static_cast<float>(Bezier(tt, startX, ctrl1X, ctrl2X, endX));
        y = static_cast<float>(Bezier(tt, startY, ctrl1Y, ctrl2Y, endY));
        t += kind == 9 ? 0.005f : 0.0025f;
        if (kind == 0) {
            fireClock += 1;
            if (fireClock == 200) {
                TEnemyBullet::CreateLeft(g, x, y);
                fireClock = 200;
            }
        }
        age += 1;
        if (age >= 500) Remove();
        if (kind == 3 || kind == 4 || kind == 5) {
            const std::int32_t trigger = kind == 5 ? 200 : 60;
            fireClock += 1;
            if (fireClock == trigger) {
                TEnemyBullet::CreateLeft(g, x, y);
                fireClock = trigger;
            }
        }
    } else if (kind == 10) {
        // Flies in to the middle of the screen, turns back and fires as it turns.
        x -= speed;
        if (x <= 160.0f) {
            speed = -speed;
            TEnemyBullet::CreateLeft(g, x, y);
        }
    } else if (kind == 11) {
        x -= speed;
        if (x == 160.0f) TEnemyBullet::CreateDiagonal(g, x, y);
        age += 1;
        if (age >= 500) Remove();
    }

    // 2. Drawing: a hit enemy (tintBlue 0) shows yellow.
    g.pf.SetColour(255, 255, tintBlue);
    g.pf.DrawImage(*g.assets.enemyStrip, frame, x, y);
    g.pf.SetColour(255, 255, 255);

    // 3. Contact with the dragon: every enemy touches with the pod's outline.
    if (g.TouchesDragon(*g.assets.enemyStrip, 0, x, y)) {
        Remove();
        TExplosion::Create(g, x, y);
        g.dragon.hit = 1;
    }
    // Any pending hit on the dragon is paid here, whoever caused it.
    g.ApplyPendingDragonHit();
}

void Game::EnemyPass() {
    const auto update = [this](TEnemy& e) {
        e.Update(*this);
        return true;
    };
    lists.enemyList.Walk(update);
    // Late in the level everything moves at double pace.
    if (run.levelFrame > 6549) lists.enemyList.Walk(update);
}

}  // namespace zavok
