// Enemies: motion along their paths or straight across, drawing, their single
// shot, and contact with the dragon.
#include <iterator>

#include "core/play.h"

namespace zavok {

namespace {

// The point of a cubic Bezier at t (t may run past 1: the polynomial goes on).
double Bezier(double t, int start, int ctrl1, int ctrl2, int end) {
    const double u = 1.0 - t;
    return start * u * u * u + 3.0 * ctrl1 * u * u * t + 3.0 * ctrl2 * u * t * t + end * t * t * t;
}

// Along its path, a little further each update; gone after 500 updates.
void AlongPath(TEnemy& e, LevelContext&, float step) {
    const double tt = e.t;
    e.x = static_cast<float>(Bezier(tt, e.startX, e.ctrl1X, e.ctrl2X, e.endX));
    e.y = static_cast<float>(Bezier(tt, e.startY, e.ctrl1Y, e.ctrl2Y, e.endY));
    e.t += step;
    e.age += 1;
    if (e.age >= 500) e.Remove();
}

// Flies in to the middle of the screen, turns back and fires as it turns.
void TurnsBack(TEnemy& e, LevelContext& g, float) {
    e.x -= e.speed;
    if (e.x <= 160.0f) {
        e.speed = -e.speed;
        TEnemyBullet::CreateLeft(g, e.x, e.y);
    }
}

// Straight across, firing diagonally as it passes the middle exactly.
void CrossesOver(TEnemy& e, LevelContext& g, float) {
    e.x -= e.speed;
    if (e.x == 160.0f) TEnemyBullet::CreateDiagonal(g, e.x, e.y);
    e.age += 1;
    if (e.age >= 500) e.Remove();
}

// What each kind of enemy is, by its number. A path enemy shows white until
// hit, a straight one yellow. `fireAt`: the update, counted from the first,
// in which its one shot leaves to the left (0: it never fires that way).
struct EnemyKind {
    const char* name;
    std::int32_t hitPoints;
    std::uint8_t tintBlue;
    void (*move)(TEnemy&, LevelContext&, float);
    float pathStep;
    std::int32_t fireAt;
};

constexpr EnemyKind kEnemyKinds[] = {
    {"sniper pod", 2, 255, AlongPath, 0.0025f, 200},  // 0
    {"pod", 2, 255, AlongPath, 0.0025f, 0},    // 1
    {"pod", 2, 255, AlongPath, 0.0025f, 0},    // 2
    {"gunner pod", 2, 255, AlongPath, 0.0025f, 60},   // 3
    {"gunner pod", 2, 255, AlongPath, 0.0025f, 60},   // 4
    {"sniper pod", 2, 255, AlongPath, 0.0025f, 200},  // 5
    {"pod", 2, 255, AlongPath, 0.0025f, 0},    // 6
    {"pod", 2, 255, AlongPath, 0.0025f, 0},    // 7
    {"pod", 2, 255, AlongPath, 0.0025f, 0},    // 8
    {"dart pod", 2, 255, AlongPath, 0.005f, 0},     // 9: twice as fast
    {"turner", 5, 0, TurnsBack, 0.0f, 0},         // 10
    {"crosser", 5, 0, CrossesOver, 0.0f, 0},       // 11
};

// Null for a number no kind has: such an enemy stands still.
const EnemyKind* KindOf(std::uint8_t kind) {
    return kind < std::size(kEnemyKinds) ? &kEnemyKinds[kind] : nullptr;
}

}  // namespace

TEnemy* TEnemy::CreateOnPath(LevelContext& g, float x, float y, std::uint8_t kind, const Path& path, int frame) {
    auto* e = new TEnemy;
    e->x = x;
    e->y = y;
    e->kind = kind;
    e->startX = path.start.x;
    e->startY = path.start.y;
    e->ctrl1X = path.ctrl1.x;
    e->ctrl1Y = path.ctrl1.y;
    e->endX = path.end.x;
    e->endY = path.end.y;
    e->ctrl2X = path.ctrl2.x;
    e->ctrl2Y = path.ctrl2.y;
    e->frame = frame;
    e->t = 0;
    e->age = 0;
    e->fireClock = 0;
    if (const EnemyKind* k = KindOf(kind)) {
        e->hitPoints = k->hitPoints;
        e->tintBlue = k->tintBlue;
    }
    e->AddTo(g.lists.enemyList);
    return e;
}

TEnemy* TEnemy::CreateStraight(LevelContext& g, float x, float y, std::uint8_t kind, float speed, int frame) {
    auto* e = new TEnemy;
    e->x = x;
    e->y = y;
    e->kind = kind;
    e->speed = speed;
    e->frame = frame;
    e->age = 0;
    if (const EnemyKind* k = KindOf(kind)) {
        e->hitPoints = k->hitPoints;
        e->tintBlue = k->tintBlue;
    }
    e->AddTo(g.lists.enemyList);
    return e;
}

void TEnemy::Update(LevelContext& g) {
    // 1. Motion, ageing and the single shot of the kinds that fire one.
    if (const EnemyKind* k = KindOf(kind)) {
        k->move(*this, g, k->pathStep);
        if (k->fireAt != 0 && ++fireClock == k->fireAt) TEnemyBullet::CreateLeft(g, x, y);
    }

    // 2. Drawing: a hit enemy (tintBlue 0) shows yellow.
    g.pf.SetColour(255, 255, tintBlue);
    g.pf.DrawImage(*g.assets.enemyStrip, frame, x, y);
    g.pf.SetColour(255, 255, 255);

    // 3. Contact with the dragon: every enemy touches with the pod's outline.
    if (TouchesDragon(g, *g.assets.enemyStrip, 0, x, y)) {
        Remove();
        TExplosion::Create(g, x, y);
        g.dragon.hit = 1;
    }
    // Any pending hit on the dragon is paid here, whoever caused it.
    ApplyPendingDragonHit(g);
}

void EnemyPass(LevelContext& g) {
    const auto update = [&g](TEnemy& e) {
        e.Update(g);
        return true;
    };
    g.lists.enemyList.Walk(update);
    // Late in the level everything moves at double pace.
    if (g.run.levelFrame > g.Level().doublePaceAfter) g.lists.enemyList.Walk(update);
}

}  // namespace zavok
