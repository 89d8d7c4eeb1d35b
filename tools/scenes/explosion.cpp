// The explosion strip: ten 32 x 32 frames, hard pixels. A white-hot speck
// swells into a fireball (largest in frame 4), cools from the core outwards
// and tears into drifting clumps of smoke. The game adds it to the screen and
// masks pure black, so no drawn pixel is black.
#include <algorithm>
#include <cmath>

#include "scenes.h"

namespace scenes {

namespace {

// Smooth 2-D value noise on a lattice of `cell` pixels, values in [0, 1).
double Smooth(double x, double y, double cell, std::uint32_t seed) {
    double fx = x / cell, fy = y / cell;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double u = fx - ix, v = fy - iy;
    u = u * u * (3.0 - 2.0 * u);
    v = v * v * (3.0 - 2.0 * v);
    double a = HashUnit(ix, iy, seed), b = HashUnit(ix + 1, iy, seed);
    double c = HashUnit(ix, iy + 1, seed), d = HashUnit(ix + 1, iy + 1, seed);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

}  // namespace

gen::Image MakeExplosion(const Params& p) {
    gen::Image img(320, 32);
    const auto& radius = p.List("explo.radius");
    const auto& heatScale = p.List("explo.heat");
    const auto& breakup = p.List("explo.breakup");
    const auto& rise = p.List("explo.rise");
    const auto& steps = p.List("explo.steps");  // heat thresholds, hottest first
    const std::uint32_t seed = static_cast<std::uint32_t>(p.Seed("explo.seed"));
    const Rgb smoke = p.Colour("explo.smoke");
    const double smokeBand = p.Num("explo.smokeband");
    Rgb palette[6] = {p.Colour("explo.c0"), p.Colour("explo.c1"), p.Colour("explo.c2"),
                      p.Colour("explo.c3"), p.Colour("explo.c4"), p.Colour("explo.c5")};
    for (int f = 0; f < 10; ++f) {
        const double r = radius[static_cast<std::size_t>(f)];
        const double hs = heatScale[static_cast<std::size_t>(f)];
        const double drop = breakup[static_cast<std::size_t>(f)];
        const double cx = 16.0, cy = 16.0 - rise[static_cast<std::size_t>(f)];
        const double ph = 0.7 * f;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                double d = std::sqrt(dx * dx + dy * dy);
                double th = std::atan2(dy, dx);
                double edge = r * (1.0 + 0.13 * std::sin(5.0 * th + ph) + 0.08 * std::sin(9.0 * th + 2.1 + ph * 1.3));
                double n = Smooth(x + 0.5, y + 0.5, 3.0, seed + static_cast<std::uint32_t>(f) * 7u);
                edge += (n - 0.5) * 0.25 * r;
                if (d > edge) continue;
                // Clumps of smoke: a slowly changing field that the breakup threshold eats into.
                double clump = Smooth(x + 0.5, y + 0.5 + 2.0 * f, 4.5, seed + 101u);
                if (clump < drop) continue;
                double heat = hs * std::pow(std::max(0.0, 1.0 - d / std::max(edge, 0.5)), 0.8) + (n - 0.5) * 0.25;
                if (drop > 0.0) heat -= 0.6 * (drop - (clump - drop) * 0.5);
                int idx = 5;
                for (int k = 0; k < 5; ++k)
                    if (heat > steps[static_cast<std::size_t>(k)]) {
                        idx = k;
                        break;
                    }
                Rgb c = palette[idx];
                // Cooling clumps turn to grey-brown smoke.
                if (idx == 5 && drop > 0.0 && clump > drop + smokeBand) c = smoke;
                Put(img, f * 32 + x, y, c);
            }
    }
    // Lone pixels read as noise: drop every pixel without an opaque 4-neighbour.
    gen::Image out = img;
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < 320 && y < 32 && img.At(x, y)[3] != 0; };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!opaque(x, y)) continue;
            int fx = x % 32;
            bool l = fx > 0 && opaque(x - 1, y), r = fx < 31 && opaque(x + 1, y);
            if (!l && !r && !opaque(x, y - 1) && !opaque(x, y + 1)) Put(out, x, y, Rgb{0, 0, 0}, 0);
        }
    return out;
}

}  // namespace scenes
