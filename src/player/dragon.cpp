// The dragon the player steers: drawing, wing flap, fire, steering, the hit
// flash, the death fall and the score stage.
#include "shell/game.h"

namespace zavok {

namespace {

// Unsigned byte arithmetic: 0 - 1 wraps to 255.
std::uint8_t Decrement(std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); }

}  // namespace

void Game::DragonPass() {
    // 1. Draw with the values left by the previous frame. Body and wing turn
    //    about their top-left corner.
    pf.SetRotation(dragon.angle);
    pf.SetColour(255, dragon.tintG, dragon.tintB);
    pf.DrawImage(*assets.dragonStrip, dragon.frame, dragon.x, dragon.y);
    pf.SetColour(255, 255, 255);
    pf.DrawImage(*assets.wings, dragon.wingFrame, dragon.x, dragon.y);
    pf.SetRotation(0.0f);

    // 2. Wing flap, by the millisecond clock.
    const std::uint32_t now = pf.Millis();
    if (MillisSince(now, static_cast<std::uint32_t>(dragon.wingClock)) > dragon.wingDelay) {
        dragon.wingClock = static_cast<std::int32_t>(now);
        ++dragon.wingFrame;
        if (dragon.wingFrame > 3) dragon.wingFrame = 0;
    }

    // 3. Fire: space or the joypad's second button.
    if (pf.KeyDown(vk::Space) || pf.JoyButtonDown(1)) {
        dragon.firing = 1;
        dragon.shotColour = ShotColour{255, rng.Int(1, 200), 50};
        const float mouthX = dragon.x + 14.0f;
        const float mouthY = dragon.y + 10.0f;
        switch (dragon.weapon) {
            case WeaponSingle:
                dragon.fireDelay = Decrement(dragon.fireDelay);
                if (dragon.fireDelay == 0) {
                    pf.PlaySound(assets.dragonFire);
                    dragon.fireDelay = 8;
                    TPlayerShot::CreateShot(*this, mouthX, mouthY, dragon.shotColour);
                }
                break;
            case WeaponStream:
                dragon.fireDelay = Decrement(dragon.fireDelay);
                if (dragon.fireDelay == 0) {
                    dragon.fireDelay = 8;
                    pf.PlaySound(assets.dragonFire);
                }
                for (int i = 0; i < 10; ++i) TPlayerShot::CreateShot(*this, mouthX, mouthY, dragon.shotColour);
                break;
            case WeaponTriple:
                dragon.fireDelay = Decrement(dragon.fireDelay);
                if (dragon.fireDelay == 0) {
                    pf.PlaySound(assets.dragonFire);
                    dragon.fireDelay = 16;
                    TPlayerShot::CreateShotUp(*this, mouthX, mouthY, dragon.shotColour);
                    TPlayerShot::CreateShot(*this, mouthX, mouthY, dragon.shotColour);
                    TPlayerShot::CreateShotDown(*this, mouthX, mouthY, dragon.shotColour);
                }
                break;
        }
    } else {
        dragon.firing = 0;
    }

    // 4. Steering: a joypad axis counts only when pushed all the way.
    const float joyX = pf.JoyAxis(0);
    const float joyY = pf.JoyAxis(1);
    if (pf.KeyDown(vk::Right) || joyX == 1.0f) dragon.speedX += dragon.thrust;
    if (pf.KeyDown(vk::Left) || joyX == -1.0f) dragon.speedX -= dragon.thrust;
    if (pf.KeyDown(vk::Up) || joyY == -1.0f) dragon.speedY -= dragon.thrust;
    if (pf.KeyDown(vk::Down) || joyY == 1.0f) dragon.speedY += dragon.thrust;

    // 5. Mouth open while fire is held.
    dragon.frame = dragon.firing == 1 ? 1 : 0;

    // 6. Motion, damping and the screen bounds (the speeds are kept).
    dragon.x += dragon.speedX;
    dragon.y += dragon.speedY;
    dragon.speedX *= 0.91f;
    dragon.speedY *= 0.91f;
    if (dragon.x >= 296.0f) dragon.x = 296.0f;
    if (!(dragon.x > 0.0f)) dragon.x = 0.0f;
    if (dragon.y >= 192.0f) dragon.y = 192.0f;
    if (!(dragon.y > 0.0f)) dragon.y = 0.0f;

    // 7. The red flash of a hit fades.
    if (dragon.tintG <= 254) ++dragon.tintG;
    if (dragon.tintB <= 254) ++dragon.tintB;

    // 8. Out of lives.
    if (run.lives <= -1) {
        run.lives = -1;
        dragon.dead = 1;
    }

    // 9. The death fall: up at first, then down, spinning ever faster, until
    //    the dragon drops out at the bottom and the game is over.
    if (dragon.dead == 1) {
        dragon.firing = 0;
        dragon.thrust = 0.0f;
        dragon.hit = 1;
        dragon.angle += dragon.spin;
        dragon.spin += 1.0f;
        dragon.y -= dragon.fallSpeed;
        dragon.fallSpeed -= 0.15f;
        if (dragon.y >= 195.0f) {
            flow.levelActive = 0;
            flow.gameOverActive = 1;
            GameOverScreen();
            return;
        }
    }

    // 10. Score stage: each threshold the score reaches sets its stage on its
    //     own, in rising order. Nothing resets it below the first threshold, so
    //     a score that drops under 40000 keeps its stage; one that drops back
    //     between two thresholds (a lemon at 120000) takes the lower stage.
    struct Threshold {
        std::int32_t score;
        std::uint8_t stage;
    };
    static constexpr Threshold kStages[] = {{40000, 1}, {80000, 2}, {120000, 3}, {160000, 4}};
    for (const Threshold& t : kStages)
        if (run.score >= t.score) dragon.scoreStage = t.stage;
}

void Game::ApplyPendingDragonHit() {
    if (dragon.hit != 1) return;
    dragon.hit = 0;
    dragon.weapon = WeaponSingle;
    run.lives -= 1;
    dragon.tintG = 0;
    dragon.tintB = 0;
    pf.PlaySound(assets.dragonHitSnd);
}

}  // namespace zavok
