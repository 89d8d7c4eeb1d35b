// The scrolling backdrop: a sky and a strip of rocks, each drawn twice side by
// side and moved left every frame, and the red sky that announces the boss.
#include <array>

#include "shell/game.h"

namespace zavok {

namespace {

// Moves the two copies of a layer left; a copy that has left the screen
// completely starts again at the right edge.
void ScrollLayer(std::array<std::int32_t, 2>& copies, std::int32_t speed) {
    for (std::int32_t& x : copies) {
        x -= speed;
        if (x < -319) x = 320;
    }
}

// The green and blue of the tint the flickering sky is drawn with when the
// player has asked for less flashing: the middle one of the flicker's own.
constexpr int kSteadyFlickerShade = 150;

}  // namespace

// The flicker repaints the whole screen up to 60 times a second, far past what
// is safe for players sensitive to flashing lights. With less flashing asked
// for, every frame of it shows one steady tint instead of what was picked.
int Game::SkyShadeDrawn() const {
    const bool flickerShown = run.levelFrame > Level().redSkyFrom && run.levelFrame <= Level().bossFrom;
    if (options.reduceFlashing && flickerShown) return kSteadyFlickerShade;
    return scenery.skyTint[1];
}

void Game::SceneryPass() {
    pf.SetBlend(Blend::Alpha);

    // The sky, under the tint picked in the previous frame.
    pf.SetColour(scenery.skyTint[0], SkyShadeDrawn(), SkyShadeDrawn());
    pf.DrawImage(*assets.sky, 0, static_cast<float>(scenery.skyX[0]), 0.0f);
    pf.DrawImage(*assets.sky, 0, static_cast<float>(scenery.skyX[1]), 0.0f);
    pf.SetColour(255, 255, 255);
    ScrollLayer(scenery.skyX, 2);

    // The rocks in front of it, at half the speed.
    pf.DrawImage(*assets.rocks, 0, static_cast<float>(scenery.rockX[0]), 0.0f);
    pf.DrawImage(*assets.rocks, 0, static_cast<float>(scenery.rockX[1]), 0.0f);
    ScrollLayer(scenery.rockX, 1);

    // The boss is coming: two warp sounds, the second over the tail of the first.
    for (const std::int32_t frame : Level().warpFrames)
        if (run.levelFrame == frame) pf.PlaySound(assets.warp);

    // The sky flickers from here on. The flicker is never switched off: once
    // the boss arrives the red below covers whatever it picked.
    if (run.levelFrame >= Level().redSkyFrom) {
        int shade = 255;
        switch (rng.Int(1, 3)) {
            case 1: shade = 200; break;
            case 2: shade = 150; break;
            default: shade = 0; break;
        }
        scenery.skyTint[1] = scenery.skyTint[2] = shade;
    }
    // The boss phase: red sky to the end of the level.
    if (run.levelFrame >= Level().bossFrom) scenery.skyTint[1] = scenery.skyTint[2] = 0;
}

}  // namespace zavok
