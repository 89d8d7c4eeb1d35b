// Sky, rock band and cloud layer. All three tile horizontally: every shape is
// plotted at x mod 320 and the noise lattices divide 320.
#include <algorithm>
#include <cmath>

#include "scenes.h"

namespace scenes {

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Circle {
    double x, y, r;
};
}  // namespace

void DrawSkyGradient(gen::Image& img, Rgb top, Rgb bottom, int bands, int yFrom, int yTo, int ditherRows) {
    const double bandRows = static_cast<double>(yTo - yFrom) / (bands - 1);
    const double ditherFrac = std::min(1.0, ditherRows / bandRows);
    for (int y = 0; y < img.h; ++y) {
        double t = std::clamp(static_cast<double>(y - yFrom) / (yTo - yFrom), 0.0, 1.0);
        double pos = t * (bands - 1);
        int i = std::min(static_cast<int>(std::floor(pos)), bands - 1);
        double f = pos - i;
        double w = std::clamp((f - (1.0 - ditherFrac)) / ditherFrac, 0.0, 1.0);
        Rgb a = Lerp(top, bottom, static_cast<double>(i) / (bands - 1));
        Rgb b = Lerp(top, bottom, static_cast<double>(std::min(i + 1, bands - 1)) / (bands - 1));
        for (int x = 0; x < img.w; ++x) Put(img, x, y, (w * 16.0 > Bayer4(x, y) + 0.5) ? b : a);
    }
}

void DrawCloud(gen::Image& img, double cx, double baseY, double size, std::uint64_t seed, const Rgb tones[3],
               bool wrap) {
    gen::Rng rng(seed);
    const int n = rng.Int(5, 8);
    std::vector<Circle> cs;
    for (int i = 0; i < n; ++i) {
        double u = (i + 0.5) / n;
        double r = size * (0.26 + 0.4 * std::sin(kPi * u)) * rng.Range(0.8, 1.2);
        double x = cx + (u - 0.5) * 2.2 * size + rng.Range(-0.1, 0.1) * size;
        double y = baseY - r * rng.Range(0.2, 0.55);
        cs.push_back({x, y, r});
    }
    // A second row of smaller puffs on top gives the crown its bumps.
    const int m = rng.Int(2, 3);
    for (int i = 0; i < m; ++i) {
        double u = (i + 0.5) / m;
        double r = size * rng.Range(0.28, 0.38);
        cs.push_back({cx + (u - 0.5) * 1.1 * size + rng.Range(-0.1, 0.1) * size, baseY - size * rng.Range(0.55, 0.75), r});
    }
    auto inside = [&](double x, double y) {
        if (y > baseY) return false;
        for (const auto& c : cs)
            if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= c.r * c.r) return true;
        return false;
    };
    const int x0 = static_cast<int>(std::floor(cx - 2.0 * size)), x1 = static_cast<int>(std::ceil(cx + 2.0 * size));
    const int y0 = static_cast<int>(std::floor(baseY - 2.0 * size)), y1 = static_cast<int>(std::ceil(baseY));
    const double bottomBand = std::max(2.0, size * 0.16);
    const double shadeShift = std::max(2.0, size * 0.14);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            if (!inside(px, py)) continue;
            int tone = 1;
            bool lit = false;
            for (const auto& c : cs) {
                double lx = c.x - 0.3 * c.r, ly = c.y - 0.4 * c.r;
                if ((px - c.x) * (px - c.x) + (py - c.y) * (py - c.y) <= c.r * c.r &&
                    (px - lx) * (px - lx) + (py - ly) * (py - ly) <= 0.55 * 0.55 * c.r * c.r)
                    lit = true;
            }
            if (lit) tone = 0;
            if (py > baseY - bottomBand || !inside(px + shadeShift * 0.6, py + shadeShift)) tone = 2;
            if (wrap)
                PutWrapped(img, x, y, tones[tone]);
            else
                Put(img, x, y, tones[tone]);
        }
}

gen::Image MakeSky(const Params& p) {
    gen::Image img(320, 240);
    DrawSkyGradient(img, p.Colour("sky.top"), p.Colour("sky.bottom"), p.Int("sky.bands"), p.Int("sky.span", 0),
                    p.Int("sky.span", 1), p.Int("sky.dither"));
    // A pale bank of distant cloud along the horizon: a row of round humps
    // spaced evenly round the picture so that it tiles.
    {
        gen::Rng rng(p.Seed("sky.seed") + 50);
        const int humps = p.Int("sky.haze", 0), base = p.Int("sky.haze", 1);
        const double rmin = p.Num("sky.haze", 2), rmax = p.Num("sky.haze", 3);
        std::vector<Circle> hs;
        for (int i = 0; i < humps; ++i) {
            double r = rng.Range(rmin, rmax);
            hs.push_back({(i + rng.Range(0.0, 0.6)) * 320.0 / humps, base + r * rng.Range(0.3, 0.7), r});
        }
        const Rgb hazeTop = p.Colour("sky.hazetop"), haze = p.Colour("sky.hazebody");
        for (int x = 0; x < 320; ++x) {
            double t = base;
            for (const auto& h : hs) {
                double dx = x + 0.5 - h.x;
                dx -= 320.0 * std::round(dx / 320.0);
                if (std::fabs(dx) < h.r) t = std::min(t, h.y - std::sqrt(h.r * h.r - dx * dx));
            }
            int ty = static_cast<int>(std::lround(t));
            for (int y = std::max(0, ty); y < 240; ++y) Put(img, x, y, y - ty < 2 ? hazeTop : haze);
        }
    }
    const Rgb tones[3] = {p.Colour("cloud.white"), p.Colour("cloud.mid"), p.Colour("cloud.shade")};
    const auto& list = p.List("sky.clouds");
    const std::uint64_t seed = p.Seed("sky.seed");
    for (std::size_t i = 0; i + 2 < list.size(); i += 3)
        DrawCloud(img, list[i], list[i + 1], list[i + 2], seed + i, tones, true);
    return img;
}

gen::Image MakeRocks(const Params& p) {
    gen::Image img(320, 240);
    const std::uint64_t seed = p.Seed("rock.seed");
    PeriodicNoise coarse(p.Int("rock.coarse", 0), seed), fine(p.Int("rock.fine", 0), seed + 1);
    const double coarseScale = 320.0 / p.Int("rock.coarse", 0), fineScale = 320.0 / p.Int("rock.fine", 0);
    const double coarseAmp = p.Num("rock.coarse", 1), fineAmp = p.Num("rock.fine", 1);
    const int top0 = 216;
    std::vector<int> top(320);
    for (int x = 0; x < 320; ++x)
        top[static_cast<std::size_t>(x)] = top0 + static_cast<int>(std::lround(coarseAmp * coarse.At(x / coarseScale) +
                                                                                fineAmp * fine.At(x / fineScale)));
    // The highest peak touches the band's top row.
    const int peak = *std::min_element(top.begin(), top.end());
    for (auto& t : top) t -= peak - top0;
    // Ledges: flat shelves at the highest point of their span.
    const auto& ledges = p.List("rock.ledges");
    for (std::size_t i = 0; i + 1 < ledges.size(); i += 2) {
        int a = static_cast<int>(ledges[i]), len = static_cast<int>(ledges[i + 1]);
        int h = 239;
        for (int k = 0; k < len; ++k) h = std::min(h, top[static_cast<std::size_t>((a + k) % 320)]);
        for (int k = 0; k < len; ++k) top[static_cast<std::size_t>((a + k) % 320)] = h;
    }
    // Boulders resting on the surface.
    std::vector<Circle> boulders;
    const auto& bl = p.List("rock.boulders");
    for (std::size_t i = 0; i + 1 < bl.size(); i += 2) {
        int bx = static_cast<int>(bl[i]);
        double r = bl[i + 1];
        double ground = top[static_cast<std::size_t>(bx % 320)];
        boulders.push_back({bx + 0.5, std::max(top0 + r, ground + r * 0.35), r});
    }
    auto boulderAt = [&](int x, int y) -> const Circle* {
        for (const auto& b : boulders) {
            double dx = x + 0.5 - b.x;
            dx -= 320.0 * std::round(dx / 320.0);
            double dy = y + 0.5 - b.y;
            if (dx * dx + dy * dy <= b.r * b.r && y >= top0) return &b;
        }
        return nullptr;
    };
    auto solid = [&](int x, int y) {
        x = ((x % 320) + 320) % 320;
        if (y < top0 || y > 239) return y > 239;
        return y >= top[static_cast<std::size_t>(x)] || boulderAt(x, y) != nullptr;
    };
    const Rgb edge = p.Colour("rock.edge"), lip = p.Colour("rock.lip"), light = p.Colour("rock.light"),
              mid = p.Colour("rock.mid"), dark = p.Colour("rock.dark"), deep = p.Colour("rock.deep");
    PeriodicNoise strata(p.Int("rock.strata", 0), seed + 2);
    const double strataScale = 320.0 / p.Int("rock.strata", 0);
    const auto& strataRows = p.List("rock.strata.rows");
    const double speckle = p.Num("rock.speckle");
    const double crackRate = p.Num("rock.cracks");
    for (int y = top0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!solid(x, y)) continue;
            Rgb c = mid;
            const Circle* b = boulderAt(x, y);
            if (b && y < top[static_cast<std::size_t>(x)] + 2) {
                // Boulder face: lit from the top left.
                double dx = x + 0.5 - b->x;
                dx -= 320.0 * std::round(dx / 320.0);
                double dy = y + 0.5 - b->y;
                double l = (-dx * 0.6 - dy * 0.8) / b->r;
                c = l > 0.45 ? lip : l > 0.0 ? light : l > -0.5 ? mid : dark;
            } else {
                int depth = y - top[static_cast<std::size_t>(x)];
                // Darker towards the bottom, dithered between tones.
                double t = (y - 222.0) / 17.0;
                int lvl = static_cast<int>(std::floor(std::clamp(t, 0.0, 0.999) * 3.0 * 16.0));
                int tone = lvl / 16 + ((lvl % 16) > Bayer4(x, y) ? 1 : 0);
                const Rgb ramp[4] = {mid, mid, dark, deep};
                c = ramp[std::min(tone, 3)];
                // Faces turned to the light (the surface climbing to the right) get a
                // broad lip; faces turned away get a dark one.
                const int slope = top[static_cast<std::size_t>((x + 1) % 320)] - top[static_cast<std::size_t>((x + 319) % 320)];
                if (slope >= 2) {
                    if (depth <= 3) c = dark;
                } else if (slope <= -2) {
                    if (depth <= 3) c = lip;
                } else if (depth <= 1 && depth >= 0) {
                    c = lip;
                } else if (depth == 2) {
                    c = light;
                }
                // Cracks: short dark seams with a lit left side.
                for (int k = 0; k < 2; ++k) {
                    int cx = x - k;
                    double hc = HashUnit(cx, 0, static_cast<std::uint32_t>(seed) + 17u);
                    int cxw = ((cx % 320) + 320) % 320;
                    int start = top[static_cast<std::size_t>(cxw)] + 4 + static_cast<int>(hc * 1000.0) % 4;
                    int len = 3 + static_cast<int>(hc * 7919.0) % 5;
                    if (hc < crackRate && y >= start && y < start + len) c = (k == 0) ? light : dark;
                }
                for (std::size_t s = 0; s < strataRows.size(); ++s) {
                    int sy = static_cast<int>(std::lround(strataRows[s] + 3.0 * strata.At(x / strataScale + 7.0 * s) - 1.5));
                    if (y == sy && depth > 3) c = dark;
                    if (y == sy + 1 && depth > 4) c = light;
                }
                double h = HashUnit(x, y, static_cast<std::uint32_t>(seed));
                if (depth > 3 && h < speckle) c = (h < speckle * 0.5) ? light : dark;
            }
            Put(img, x, y, c);
        }
    // Dark edge round every solid pixel that borders the air above or beside it.
    gen::Image out = img;
    for (int y = top0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!solid(x, y)) continue;
            if (!solid(x, y - 1) || !solid(x - 1, y) || !solid(x + 1, y)) Put(out, x, y, edge);
            // Boulders keep an outline where they stand proud of the ground.
            const Circle* b = boulderAt(x, y);
            if (b && y < top[static_cast<std::size_t>(x)] + 2) {
                const int nx[4] = {x - 1, x + 1, x, x};
                const int ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k)
                    if (boulderAt(((nx[k] % 320) + 320) % 320, ny[k]) != b && ny[k] < 240) Put(out, x, y, edge);
            }
        }
    return out;
}

gen::Image MakeCloudLayer(const Params& p) {
    gen::Image img(320, 240);
    const auto& banks = p.List("layer.banks");  // x, y, half width, height
    const Rgb white = p.Colour("cloud.white"), shade = p.Colour("cloud.mid");
    const std::uint64_t seed = p.Seed("layer.seed");
    for (std::size_t i = 0; i + 3 < banks.size(); i += 4) {
        const double bx = banks[i], by = banks[i + 1], hw = banks[i + 2], hh = banks[i + 3];
        gen::Rng rng(seed + i);
        std::vector<Circle> lumps;
        const int n = 7;
        for (int k = 0; k < n; ++k) {
            double u = (k + 0.5) / n;
            lumps.push_back({bx + (u - 0.5) * 1.6 * hw + rng.Range(-4, 4), by - rng.Range(0.1, 0.5) * hh,
                             hh * (0.5 + 0.6 * std::sin(kPi * u)) * rng.Range(0.8, 1.1)});
        }
        for (int y = static_cast<int>(by - 2.5 * hh); y <= static_cast<int>(by + hh); ++y)
            for (int x = static_cast<int>(bx - 1.5 * hw); x <= static_cast<int>(bx + 1.5 * hw); ++x) {
                // A soft density: the deepest lump wins, the bottom fades out.
                double d = 0.0;
                for (const auto& l : lumps) {
                    double ex = (x + 0.5 - l.x) / (l.r * 1.6), ey = (y + 0.5 - l.y) / l.r;
                    d = std::max(d, 1.0 - (ex * ex + ey * ey));
                }
                d *= std::clamp((by + hh * 0.6 - y) / (hh * 0.8), 0.0, 1.0);
                if (d <= 0.0) continue;
                int level = static_cast<int>(std::floor(d * 4.0 * 16.0));
                int a4 = std::min(4, level / 16 + ((level % 16) > Bayer4(x, y) ? 1 : 0));
                if (a4 == 0) continue;
                static const int alpha[5] = {0, 70, 130, 190, 240};
                int xx = ((x % 320) + 320) % 320;
                if (y < 0 || y >= 240) continue;
                std::uint8_t* px = img.At(xx, y);
                if (px[3] >= alpha[a4]) continue;
                Rgb c = (y > by - hh * 0.2) ? shade : white;
                Put(img, xx, y, c, alpha[a4]);
            }
    }
    return img;
}

}  // namespace scenes
