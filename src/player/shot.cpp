// The dragon's shots: flight, look, reach, and their hits on enemies and the
// boss.
#include "core/play.h"
#include "player/weapons.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace zavok {

namespace {

// The enemies a shot could hit in this pass, as the solid boxes of the
// enemy outline at their whole-pixel positions, side by side in arrays: a
// shot is tested exactly (walking the list, in its order) only when its spark
// box meets one of them. Nothing in a shot's update moves an enemy or adds
// one, so the boxes stay good for the whole pass; a destroyed enemy's box
// just stays behind as a harmless false alarm.
struct EnemyBoxes {
    // Every enemy of the list when the pass began, in list order (those at
    // x 300 or more with a box nobody can meet), so that the k-th box
    // belongs to the k-th enemy that the list still holds.
    std::vector<const TEnemy*> who;
    std::vector<std::int64_t> x, y;  // top-left corner of each solid box
    std::int64_t w = 0, h = 0;       // the outline's solid box (the same for every enemy)
    std::int64_t left = 0, top = 0, right = -1, bottom = -1;  // all of them together, half-open
    std::vector<std::uint8_t> meets;  // for the shot in hand: may it touch enemy k?

    void Build(const LevelContext& g) {
        who.clear();
        x.clear();
        y.clear();
        left = top = std::numeric_limits<std::int64_t>::max();
        right = bottom = std::numeric_limits<std::int64_t>::min();
        const FrameMask* m = g.assets.enemyStrip->masks.empty() ? nullptr : &g.assets.enemyStrip->masks[0];
        w = m ? m->solidX1 - m->solidX0 : 0;
        h = m ? m->solidY1 - m->solidY0 : 0;
        g.lists.enemyList.ForEach([&](const TEnemy& e) {
            who.push_back(&e);
            if (!m || w <= 0 || h <= 0 || !(e.x < 300.0f)) {  // never hit
                x.push_back(std::numeric_limits<std::int64_t>::min() / 2);
                y.push_back(std::numeric_limits<std::int64_t>::min() / 2);
                return;
            }
            const std::int64_t ex = std::int64_t{TruncToInt(e.x)} + m->solidX0;
            const std::int64_t ey = std::int64_t{TruncToInt(e.y)} + m->solidY0;
            x.push_back(ex);
            y.push_back(ey);
            left = std::min(left, ex);
            top = std::min(top, ey);
            right = std::max(right, ex + w);
            bottom = std::max(bottom, ey + h);
        });
        meets.assign(who.size(), 0);
    }

    // Could the solid box [sx, sx + sw) x [sy, sy + sh) meet an enemy's?
    // Fills `meets` for each enemy when the answer is yes.
    bool MayHit(std::int64_t sx, std::int64_t sy, std::int64_t sw, std::int64_t sh) {
        if (sx >= right || sx + sw <= left || sy >= bottom || sy + sh <= top) return false;
        // The same branch-free test for every box, so that it vectorises: the
        // boxes meet when the enemy's corner less the shot's lies in (-w, sw).
        const std::uint64_t spanX = static_cast<std::uint64_t>(w + sw - 1);
        const std::uint64_t spanY = static_cast<std::uint64_t>(h + sh - 1);
        const std::size_t n = x.size();
        unsigned any = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned m = static_cast<unsigned>(static_cast<std::uint64_t>(x[i] - sx + w - 1) < spanX) &
                               static_cast<unsigned>(static_cast<std::uint64_t>(y[i] - sy + h - 1) < spanY);
            meets[i] = static_cast<std::uint8_t>(m);
            any |= m;
        }
        return any != 0;
    }
};

TPlayerShot* MakeShot(LevelContext& g, float x, float y, ShotColour colour, float dx, float dy, float spin) {
    auto* s = new TPlayerShot;
    s->x = x;
    s->y = y;
    s->dx = dx;
    s->dy = dy;
    s->colour = colour;
    s->spin = spin;
    s->AddTo(g.lists.playerShotList);
    return s;
}

// How far right a shot with a reach may fly before it dies.
float ReachLimit(const LevelContext& g) {
    switch (g.dragon.scoreStage) {
        case 0: return g.dragon.x + 50.0f;
        case 1: return g.dragon.x + 100.0f;
        case 2: return g.dragon.x + 150.0f;
        case 3: return g.dragon.x + 200.0f;
        default: return 270.0f;
    }
}

}  // namespace

TPlayerShot* TPlayerShot::CreateShot(LevelContext& g, float x, float y, ShotColour colour) {
    return MakeShot(g, x, y, colour, 5.0f, 0.0f, g.rng.Real(-15.0f, 15.0f));
}

TPlayerShot* TPlayerShot::CreateShotUp(LevelContext& g, float x, float y, ShotColour colour) {
    return MakeShot(g, x, y, colour, 0.0f, -1.0f, 0.0f);
}

TPlayerShot* TPlayerShot::CreateShotDown(LevelContext& g, float x, float y, ShotColour colour) {
    return MakeShot(g, x, y, colour, 0.0f, 1.0f, 0.0f);
}

namespace {

void StepShot(TPlayerShot& s, LevelContext& g, EnemyBoxes* boxes);

}  // namespace

void TPlayerShot::Update(LevelContext& g) { StepShot(*this, g, nullptr); }

namespace {

// Moves a shot, a little faster every update, and draws it: a spark at the
// shot, or a flame 2 pixels above it. The weapon in force now decides how the
// shot looks and how far it goes.
void MoveAndDraw(TPlayerShot& s, LevelContext& g) {
    const WeaponKind& w = WeaponOf(g.dragon.weapon);
    s.dx += 0.15f;
    s.x += s.dx;
    s.y += s.dy;
    // A shot with a reach dies there (it still finishes this update), and turns.
    if (w.reach && s.x >= ReachLimit(g)) s.Remove();
    if (w.reach) s.angle += s.spin;

    g.pf.SetRotation(s.angle);
    g.pf.SetColour(s.colour.r, s.colour.g, s.colour.b);
    if (w.look == ShotLook::Spark)
        g.pf.DrawImage(*g.assets.spark, 0, s.x, s.y);
    else
        g.pf.DrawImage(*g.assets.flame, 0, s.x, s.y - 2.0f);
    g.pf.SetRotation(0.0f);
    g.pf.SetColour(255, 255, 255);
}

// Enemies, each in the outline of the strip's first frame, against the spark
// at (px, py). One shot may hit several overlapping enemies. With `boxes` the
// walk is skipped for a shot that cannot touch any enemy (the result is the
// same as walking).
void HitEnemies(TPlayerShot& s, LevelContext& g, EnemyBoxes* boxes, int px, int py) {
    const Picture& spark = *g.assets.spark;
    const Picture& enemyPic = *g.assets.enemyStrip;
    const bool mayHit = !boxes || spark.masks.empty() || boxes->MayHit(std::int64_t{px} + spark.masks[0].solidX0,
                                                                           std::int64_t{py} + spark.masks[0].solidY0,
                                                                           spark.masks[0].solidX1 - spark.masks[0].solidX0,
                                                                           spark.masks[0].solidY1 - spark.masks[0].solidY0);
    if (!mayHit) return;
    std::size_t k = 0;  // the walk's place among the boxes
    g.lists.enemyList.Walk([&](TEnemy& e) {
        if (boxes) {
            // Enemies only leave the list during the pass: step over the boxes
            // of those gone, and test exactly only where the boxes meet.
            while (k < boxes->who.size() && boxes->who[k] != &e) ++k;
            if (k < boxes->who.size() && !boxes->meets[k++]) return true;
        }
        if (e.x < 300.0f && Overlap(spark, 0, px, py, enemyPic, 0, TruncToInt(e.x), TruncToInt(e.y))) {
            g.run.score += 100;
            e.tintBlue = 0;
            e.hitPoints -= 1;
            if (e.hitPoints == 0) {
                TExplosion::Create(g, e.x, e.y);
                g.pf.PlaySound(g.assets.exploSnd);
                e.Remove();
                TFruit::Create(g, e.x, e.y, static_cast<int>(g.rng.Real(0.0f, 8.0f)));
            }
            s.Remove();
        }
        return true;
    });
}

// The boss, from the boss phase on: the spark and then the flame at (px, py),
// each against the boss's first frame; both may count in one update.
void HitBoss(TPlayerShot& s, LevelContext& g, int px, int py) {
    if (g.run.levelFrame >= g.Level().bossFrom) {
        const Picture& boss = *g.assets.ballMon;
        const Picture* outlines[] = {g.assets.spark, g.assets.flame};
        for (const Picture* outline : outlines) {
            if (!Overlap(*outline, 0, px, py, boss, 0, g.boss.x, g.boss.y)) continue;
            g.run.score += 100;
            g.pf.PlaySound(g.assets.bossHit);
            g.boss.energy -= 10;
            s.Remove();
            g.boss.frame += 1;
            if (g.boss.frame >= 3) g.boss.frame = 1;
        }
    }

    // The boss shows its unhurt face once the fire is released.
    if (g.dragon.firing == 0 && g.boss.frame != 0) g.boss.frame = 0;

    // The boss is beaten: the shell moves on at once, abandoning the frame.
    if (g.boss.energy <= 0) g.Report(WorldEvent::BossBeaten);
}

// One update of a shot. Every hit test places the spark (and for the boss
// also the flame) at the shot's own whole-pixel position, whatever is drawn.
void StepShot(TPlayerShot& s, LevelContext& g, EnemyBoxes* boxes) {
    MoveAndDraw(s, g);
    const int px = TruncToInt(s.x);
    const int py = TruncToInt(s.y);
    HitEnemies(s, g, boxes, px, py);
    HitBoss(s, g, px, py);
}

}  // namespace

void PlayerShotPass(LevelContext& g, ObjectList<TPlayerShot>& list) {
    // Missed flames fly on for ever and pile up in the list: the enemies'
    // boxes are gathered once, so that each of those costs a few compares.
    EnemyBoxes boxes;
    boxes.Build(g);
    // Stops at once when a shot has beaten the boss and the credits began.
    list.Walk([&](TPlayerShot& s) {
        StepShot(s, g, &boxes);
        return !g.FrameLeft();
    });
}

}  // namespace zavok
