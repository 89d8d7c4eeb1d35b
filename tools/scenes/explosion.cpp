// The explosion strip: ten 32 x 32 frames, hard pixels. The game adds it to
// the screen, so it is made for adding: light where it should flash, black
// (which adds nothing, and which the game masks) where it should vanish. A
// white-hot flash swells into a fireball with a bright shock front (largest
// in frame 4) and throws out sparks; then the ball shrinks and cools through
// orange and red to embers that add almost nothing, while the sparks fly on
// and die. Nothing turns to grey smoke: smoke added to a bright sky would
// only pale it.
#include <algorithm>
#include <cmath>

#include "scenes.h"

namespace scenes {

namespace {

constexpr double kPi = 3.14159265358979323846;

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

struct Recipe {
    std::vector<double> body, heat, ring, breakup, sparkRadius, sparkHeat, steps;
    std::vector<Rgb> colours;  // one per step, hottest first
    double cx = 16, cy = 16;
    int sparks = 0;
    std::uint32_t seed = 0;
};

Recipe ReadRecipe(const Params& p) {
    Recipe r;
    r.body = p.List("explo.body");
    r.heat = p.List("explo.heat");
    r.ring = p.List("explo.ring");
    r.breakup = p.List("explo.breakup");
    r.sparkRadius = p.List("explo.sparkradius");
    r.sparkHeat = p.List("explo.sparkheat");
    r.steps = p.List("explo.steps");
    for (std::size_t i = 0; i < r.steps.size(); ++i) r.colours.push_back(p.Colour("explo.c" + std::to_string(i)));
    r.cx = p.Num("explo.centre", 0);
    r.cy = p.Num("explo.centre", 1);
    r.sparks = p.Int("explo.sparks");
    r.seed = static_cast<std::uint32_t>(p.Seed("explo.seed"));
    return r;
}

// The colour for a heat, or false when it is too cool to show.
bool HeatColour(const Recipe& r, double heat, Rgb& out) {
    for (std::size_t k = 0; k < r.steps.size(); ++k)
        if (heat > r.steps[k]) {
            out = r.colours[k];
            return true;
        }
    return false;
}

// Heat of the fireball at a pixel of frame f: hottest in the middle, a bright
// shock front near the edge, a ragged edge, torn into clumps as it cools.
double BodyHeat(const Recipe& r, int f, int x, int y) {
    const std::size_t i = static_cast<std::size_t>(f);
    const double dx = x + 0.5 - r.cx, dy = y + 0.5 - r.cy;
    const double d = std::sqrt(dx * dx + dy * dy), th = std::atan2(dy, dx);
    const double n = Smooth(x + 0.5, y + 0.5, 3.0, r.seed + static_cast<std::uint32_t>(f) * 7u);
    double edge = r.body[i] * (1.0 + 0.07 * std::sin(5.0 * th + 0.7 * f) + 0.08 * std::sin(7.0 * th + 2.1 + 0.9 * f));
    edge += (n - 0.5) * 0.35 * r.body[i];
    if (d > edge) return 0.0;
    const double t = d / std::max(edge, 0.5);
    double heat = r.heat[i] * std::pow(1.0 - t, 0.6) + r.ring[i] * std::exp(-std::pow((t - 0.82) / 0.14, 2.0));
    heat += (n - 0.5) * 0.2;
    const double clump = Smooth(x + 0.5, y + 0.5, 2.5, r.seed + 101u + static_cast<std::uint32_t>(f));
    if (clump < r.breakup[i]) return 0.0;
    return heat - 0.5 * r.breakup[i] * (1.0 - clump);
}

// Sparks: short streaks thrown out along fixed directions, farther and
// cooler each frame.
void DrawSparks(const Recipe& r, int f, gen::Image& img) {
    const std::size_t i = static_cast<std::size_t>(f);
    if (r.sparkHeat[i] <= 0.0) return;
    gen::Rng rng(r.seed + 900u);
    for (int s = 0; s < r.sparks; ++s) {
        const double angle = 2.0 * kPi * (s + rng.Range(0.1, 0.9)) / r.sparks;
        const double reach = rng.Range(0.8, 1.1), hot = rng.Range(0.8, 1.2);
        Rgb c;
        if (!HeatColour(r, r.sparkHeat[i] * hot, c)) continue;
        const double rad = r.sparkRadius[i] * reach;
        // A streak of two or three pixels pointing away from the middle.
        for (double back = 0.0; back <= 2.0; back += 1.0) {
            const int x = static_cast<int>(std::floor(r.cx + std::cos(angle) * (rad - back)));
            const int y = static_cast<int>(std::floor(r.cy + std::sin(angle) * (rad - back)));
            if (x < 0 || y < 0 || x >= 32 || y >= 32) continue;
            if (back == 2.0 && r.sparkHeat[i] * hot < r.steps[2]) continue;  // cooler sparks are shorter
            Put(img, f * 32 + x, y, c);
        }
    }
}

}  // namespace

gen::Image MakeExplosion(const Params& p) {
    const Recipe r = ReadRecipe(p);
    gen::Image img(320, 32);
    for (int f = 0; f < 10; ++f) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                Rgb c;
                if (HeatColour(r, BodyHeat(r, f, x, y), c)) Put(img, f * 32 + x, y, c);
            }
        DrawSparks(r, f, img);
    }
    return img;
}

}  // namespace scenes
