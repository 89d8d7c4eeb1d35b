// Enemy bullets: straight flights at a fixed velocity.
#include <iterator>

#include "enemies/degrees.h"
#include "core/play.h"

namespace zavok {

namespace {

// What each kind of bullet is, by its number: its velocity (the angled
// bullet's comes from its angle) and whether it dies early, in a box well
// inside the screen.
struct BulletKind {
    const char* name;
    float dx, dy;
    bool innerBox;
};

constexpr BulletKind kBulletKinds[] = {
    {"none", 0.0f, 0.0f, false},
    {"left", -5.0f, 0.0f, false},      // 1: an enemy's shot straight ahead
    {"angled", 0.0f, 0.0f, true},      // 2: the boss's fan
    {"diagonal", -1.5f, -1.5f, false}, // 3: a crossing enemy's shot up and back
};

enum : std::uint8_t { kLeft = 1, kAngled = 2, kDiagonal = 3 };

bool DiesInInnerBox(std::uint8_t kind) { return kind < std::size(kBulletKinds) && kBulletKinds[kind].innerBox; }

TEnemyBullet* MakeBullet(LevelContext& g, float x, float y, std::uint8_t kind, float dx, float dy) {
    auto* b = new TEnemyBullet;
    b->x = x;
    b->y = y;
    b->kind = kind;
    b->dx = dx;
    b->dy = dy;
    b->AddTo(g.lists.enemyBulletList);
    return b;
}

}  // namespace

TEnemyBullet* TEnemyBullet::CreateLeft(LevelContext& g, float x, float y) {
    return MakeBullet(g, x, y, kLeft, kBulletKinds[kLeft].dx, kBulletKinds[kLeft].dy);
}

TEnemyBullet* TEnemyBullet::CreateAngled(LevelContext& g, float x, float y, int angle) {
    // Degrees, clockwise on the screen (y grows downward): 0 right, 90 down.
    return MakeBullet(g, x, y, kAngled, static_cast<float>(2.0 * CosDegrees(angle)),
                      static_cast<float>(2.0 * SinDegrees(angle)));
}

TEnemyBullet* TEnemyBullet::CreateDiagonal(LevelContext& g, float x, float y) {
    return MakeBullet(g, x, y, kDiagonal, kBulletKinds[kDiagonal].dx, kBulletKinds[kDiagonal].dy);
}

void TEnemyBullet::Update(LevelContext& g) {
    x += dx;
    y += dy;
    // Some die early, in a box well inside the screen.
    if (DiesInInnerBox(kind)) {
        if (x >= 290.0f || x <= 30.0f) Remove();
        if (y >= 190.0f || y <= 50.0f) Remove();
    }
    if (x <= 0.0f || x >= 320.0f) Remove();
    if (y <= 0.0f || y >= 240.0f) Remove();

    // Drawn and tested at the new place even when it has just left.
    g.pf.DrawImage(*g.assets.bomb, 0, x, y);
    if (TouchesDragon(g, *g.assets.bomb, 0, x, y)) {
        Remove();
        g.dragon.hit = 1;  // paid by the next enemy update
    }
}

void EnemyBulletPass(LevelContext& g) {
    g.lists.enemyBulletList.Walk([&g](TEnemyBullet& b) {
        b.Update(g);
        return true;
    });
}

}  // namespace zavok
