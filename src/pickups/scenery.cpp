// The scrolling backdrop: a sky and a strip of rocks, each drawn twice side by
// side and moved left every frame, and the red sky that announces the boss.
#include <array>

#include "core/play.h"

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
int SkyShadeDrawn(const LevelContext& g) {
    const bool flickerShown = g.run.levelFrame > g.Level().redSkyFrom && g.run.levelFrame <= g.Level().bossFrom;
    if (g.reduceFlashing && flickerShown) return kSteadyFlickerShade;
    return g.scenery.skyTint[1];
}

void SceneryPass(LevelContext& g) {
    g.pf.SetBlend(Blend::Alpha);

    // The sky, under the tint picked in the previous frame.
    g.pf.SetColour(g.scenery.skyTint[0], SkyShadeDrawn(g), SkyShadeDrawn(g));
    g.pf.DrawImage(*g.assets.sky, 0, static_cast<float>(g.scenery.skyX[0]), 0.0f);
    g.pf.DrawImage(*g.assets.sky, 0, static_cast<float>(g.scenery.skyX[1]), 0.0f);
    g.pf.SetColour(255, 255, 255);
    ScrollLayer(g.scenery.skyX, 2);

    // The rocks in front of it, at half the speed.
    g.pf.DrawImage(*g.assets.rocks, 0, static_cast<float>(g.scenery.rockX[0]), 0.0f);
    g.pf.DrawImage(*g.assets.rocks, 0, static_cast<float>(g.scenery.rockX[1]), 0.0f);
    ScrollLayer(g.scenery.rockX, 1);

    // The boss is coming: two warp sounds, the second over the tail of the first.
    for (const std::int32_t frame : g.Level().warpFrames)
        if (g.run.levelFrame == frame) g.pf.PlaySound(g.assets.warp);

    // The sky flickers from here on. The flicker is never switched off: once
    // the boss arrives the red below covers whatever it picked.
    if (g.run.levelFrame >= g.Level().redSkyFrom) {
        int shade = 255;
        switch (g.rng.Int(1, 3)) {
            case 1: shade = 200; break;
            case 2: shade = 150; break;
            default: shade = 0; break;
        }
        g.scenery.skyTint[1] = g.scenery.skyTint[2] = shade;
    }
    // The boss phase: red sky to the end of the level.
    if (g.run.levelFrame >= g.Level().bossFrom) g.scenery.skyTint[1] = g.scenery.skyTint[2] = 0;
}

}  // namespace zavok
