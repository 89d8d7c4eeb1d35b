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
    pf.SetRotation(dragonAngle);
    pf.SetColour(255, dragonTintG, dragonTintB);
    pf.DrawImage(*assets.dragonStrip, dragonFrame, dragonX, dragonY);
    pf.SetColour(255, 255, 255);
    pf.DrawImage(*assets.wings, wingFrame, dragonX, dragonY);
    pf.SetRotation(0.0f);

    // 2. Wing flap, by the millisecond clock.
    const std::uint32_t now = input.Millis();
    if (MillisSince(now, static_cast<std::uint32_t>(wingClock)) > wingDelay) {
        wingClock = static_cast<std::int32_t>(now);
        ++wingFrame;
        if (wingFrame > 3) wingFrame = 0;
    }

    // 3. Fire: space or the joypad's second button.
    if (input.KeyDown(vk::Space) || input.JoyButtonDown(1)) {
        dragonFiring = 1;
        shotColour = ShotColour{255, rng.Int(1, 200), 50};
        const float mouthX = dragonX + 14.0f;
        const float mouthY = dragonY + 10.0f;
        switch (dragonWeapon) {
            case WeaponSingle:
                fireDelay = Decrement(fireDelay);
                if (fireDelay == 0) {
                    pf.PlaySound(assets.dragonFire);
                    fireDelay = 8;
                    TPlayerShot::CreateShot(*this, mouthX, mouthY, shotColour);
                }
                break;
            case WeaponStream:
                fireDelay = Decrement(fireDelay);
                if (fireDelay == 0) {
                    fireDelay = 8;
                    pf.PlaySound(assets.dragonFire);
                }
                for (int i = 0; i < 10; ++i) TPlayerShot::CreateShot(*this, mouthX, mouthY, shotColour);
                break;
            case WeaponTriple:
                fireDelay = Decrement(fireDelay);
                if (fireDelay == 0) {
                    pf.PlaySound(assets.dragonFire);
                    fireDelay = 16;
                    TPlayerShot::CreateShotUp(*this, mouthX, mouthY, shotColour);
                    TPlayerShot::CreateShot(*this, mouthX, mouthY, shotColour);
                    TPlayerShot::CreateShotDown(*this, mouthX, mouthY, shotColour);
                }
                break;
        }
    } else {
        dragonFiring = 0;
    }

    // 4. Steering: a joypad axis counts only when pushed all the way.
    const float joyX = input.JoyAxis(0);
    const float joyY = input.JoyAxis(1);
    if (input.KeyDown(vk::Right) || joyX == 1.0f) dragonSpeedX += dragonThrust;
    if (input.KeyDown(vk::Left) || joyX == -1.0f) dragonSpeedX -= dragonThrust;
    if (input.KeyDown(vk::Up) || joyY == -1.0f) dragonSpeedY -= dragonThrust;
    if (input.KeyDown(vk::Down) || joyY == 1.0f) dragonSpeedY += dragonThrust;

    // 5. Mouth open while fire is held.
    dragonFrame = dragonFiring == 1 ? 1 : 0;

    // 6. Motion, damping and the screen bounds (the speeds are kept).
    dragonX += dragonSpeedX;
    dragonY += dragonSpeedY;
    dragonSpeedX *= 0.91f;
    dragonSpeedY *= 0.91f;
    if (dragonX >= 296.0f) dragonX = 296.0f;
    if (!(dragonX > 0.0f)) dragonX = 0.0f;
    if (dragonY >= 192.0f) dragonY = 192.0f;
    if (!(dragonY > 0.0f)) dragonY = 0.0f;

    // 7. The red flash of a hit fades.
    if (dragonTintG <= 254) ++dragonTintG;
    if (dragonTintB <= 254) ++dragonTintB;

    // 8. Out of lives.
    if (lives <= -1) {
        lives = -1;
        dragonDead = 1;
    }

    // 9. The death fall: up at first, then down, spinning ever faster, until
    //    the dragon drops out at the bottom and the game is over.
    if (dragonDead == 1) {
        dragonFiring = 0;
        dragonThrust = 0.0f;
        dragonHit = 1;
        dragonAngle += dragonSpin;
        dragonSpin += 1.0f;
        dragonY -= dragonFallSpeed;
        dragonFallSpeed -= 0.15f;
        if (dragonY >= 195.0f) {
            levelActive = 0;
            gameOverActive = 1;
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
        if (score >= t.score) scoreStage = t.stage;
}

void Game::ApplyPendingDragonHit() {
    if (dragonHit != 1) return;
    dragonHit = 0;
    dragonWeapon = WeaponSingle;
    lives -= 1;
    dragonTintG = 0;
    dragonTintB = 0;
    pf.PlaySound(assets.dragonHitSnd);
}

}  // namespace zavok
