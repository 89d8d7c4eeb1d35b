// The dragon the player steers: drawing, wing flap, fire, steering, the hit
// flash, the death fall and the score stage.
#include "core/play.h"
#include "player/weapons.h"

namespace zavok {

namespace {

// Unsigned byte arithmetic: 0 - 1 wraps to 255.
std::uint8_t Decrement(std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); }

// Drawn with the values left by the previous frame. Body and wing turn about
// their top-left corner.
void Draw(LevelContext& g) {
    const Dragon& d = g.dragon;
    g.pf.SetRotation(d.angle);
    g.pf.SetColour(255, d.tintG, d.tintB);
    g.pf.DrawImage(*g.assets.dragonStrip, d.frame, d.x, d.y);
    g.pf.SetColour(255, 255, 255);
    g.pf.DrawImage(*g.assets.wings, d.wingFrame, d.x, d.y);
    g.pf.SetRotation(0.0f);
}

// The wings flap by the millisecond clock.
void Flap(LevelContext& g) {
    Dragon& d = g.dragon;
    const std::uint32_t now = g.input.Millis();
    if (MillisSince(now, static_cast<std::uint32_t>(d.wingClock)) > d.wingDelay) {
        d.wingClock = static_cast<std::int32_t>(now);
        ++d.wingFrame;
        if (d.wingFrame > 3) d.wingFrame = 0;
    }
}

// Fire, held.
void Breathe(LevelContext& g) {
    Dragon& d = g.dragon;
    if (!g.input.Held(Action::Fire)) {
        d.firing = 0;
        return;
    }
    d.firing = 1;
    d.shotColour = ShotColour{255, g.rng.Int(1, 200), 50};
    const float mouthX = d.x + 14.0f;
    const float mouthY = d.y + 10.0f;
    const WeaponKind& w = WeaponOf(d.weapon);
    d.fireDelay = Decrement(d.fireDelay);
    if (d.fireDelay == 0) {
        g.pf.PlaySound(g.assets.*w.sound);
        d.fireDelay = w.reload;
        for (const ShotMaker make : w.volley)
            if (make) make(g, mouthX, mouthY, d.shotColour);
    }
    for (int i = 0; i < w.flamesEachFrame; ++i) TPlayerShot::CreateShot(g, mouthX, mouthY, d.shotColour);
}

void Steer(LevelContext& g) {
    Dragon& d = g.dragon;
    // A joypad axis counts only when pushed all the way.
    if (g.input.Held(Action::FlyRight)) d.speedX += d.thrust;
    if (g.input.Held(Action::FlyLeft)) d.speedX -= d.thrust;
    if (g.input.Held(Action::FlyUp)) d.speedY -= d.thrust;
    if (g.input.Held(Action::FlyDown)) d.speedY += d.thrust;

    // Mouth open while fire is held.
    d.frame = d.firing == 1 ? 1 : 0;

    // Motion, damping and the screen bounds (the speeds are kept).
    d.x += d.speedX;
    d.y += d.speedY;
    d.speedX *= 0.91f;
    d.speedY *= 0.91f;
    if (d.x >= 296.0f) d.x = 296.0f;
    if (!(d.x > 0.0f)) d.x = 0.0f;
    if (d.y >= 192.0f) d.y = 192.0f;
    if (!(d.y > 0.0f)) d.y = 0.0f;

    // The red flash of a hit fades.
    if (d.tintG <= 254) ++d.tintG;
    if (d.tintB <= 254) ++d.tintB;
}

// Out of lives, the dragon falls: up at first, then down, spinning ever
// faster, until it drops out at the bottom and the game is over. True then.
bool Fall(LevelContext& g) {
    Dragon& d = g.dragon;
    if (g.run.lives <= -1) {
        g.run.lives = -1;
        d.dead = 1;
    }
    if (d.dead != 1) return false;
    d.firing = 0;
    d.thrust = 0.0f;
    d.hit = 1;
    d.angle += d.spin;
    d.spin += 1.0f;
    d.y -= d.fallSpeed;
    d.fallSpeed -= 0.15f;
    if (d.y < 195.0f) return false;
    g.Report(WorldEvent::FallEnded);
    return true;
}

// Each threshold the score reaches sets its stage on its own, in rising
// order. Nothing resets it below the first threshold, so a score that drops
// under 40000 keeps its stage; one that drops back between two thresholds (a
// lemon at 120000) takes the lower stage.
void Stage(LevelContext& g) {
    struct Threshold {
        std::int32_t score;
        std::uint8_t stage;
    };
    static constexpr Threshold kStages[] = {{40000, 1}, {80000, 2}, {120000, 3}, {160000, 4}};
    for (const Threshold& t : kStages)
        if (g.run.score >= t.score) g.dragon.scoreStage = t.stage;
}

}  // namespace

void DragonPass(LevelContext& g) {
    Draw(g);
    Flap(g);
    Breathe(g);
    Steer(g);
    if (Fall(g)) return;
    Stage(g);
}

bool TouchesDragon(const LevelContext& g, const Picture& p, int frame, float x, float y) {
    return Overlap(*g.assets.dragonStrip, g.dragon.frame, TruncToInt(g.dragon.x), TruncToInt(g.dragon.y), p, frame,
                   TruncToInt(x), TruncToInt(y));
}

void ApplyPendingDragonHit(LevelContext& g) {
    if (g.dragon.hit != 1) return;
    g.dragon.hit = 0;
    g.dragon.weapon = WeaponSingle;
    g.run.lives -= 1;
    g.dragon.tintG = 0;
    g.dragon.tintB = 0;
    g.pf.PlaySound(g.assets.dragonHitSnd);
}

}  // namespace zavok
