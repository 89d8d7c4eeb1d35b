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

void DrawSkyGradient(gen::Image& img, Rgb top, Rgb bottom, int bands, int yFrom, int yTo, int ditherRows, int paintFrom) {
    const double bandRows = static_cast<double>(yTo - yFrom) / (bands - 1);
    const double ditherFrac = std::min(1.0, ditherRows / bandRows);
    for (int y = paintFrom; y < img.h; ++y) {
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

void DrawCloud(gen::Image& img, const CloudShape& shape, std::uint64_t seed, const Rgb tones[4], bool wrap) {
    const double cx = shape.x, baseY = shape.base, size = shape.size, stretch = shape.stretch;
    gen::Rng rng(seed);
    const int n = rng.Int(5, 8);
    std::vector<Circle> cs;
    for (int i = 0; i < n; ++i) {
        double u = (i + 0.5) / n;
        double r = size * (0.26 + 0.4 * std::sin(kPi * u)) * rng.Range(0.8, 1.2);
        double x = cx + ((u - 0.5) * 2.2 * size + rng.Range(-0.1, 0.1) * size) * stretch;
        double y = baseY - r * rng.Range(0.2, 0.55);
        cs.push_back({x, y, r});
    }
    // A second row of smaller puffs on top gives the crown its bumps.
    const int m = rng.Int(2, 3);
    for (int i = 0; i < m; ++i) {
        double u = (i + 0.5) / m;
        double r = size * rng.Range(0.28, 0.38);
        cs.push_back({cx + ((u - 0.5) * 1.1 * size + rng.Range(-0.1, 0.1) * size) * stretch,
                      baseY - size * rng.Range(0.55, 0.75), r});
    }
    // Puffs are ellipses, `stretch` times wider than high: long flat clouds.
    auto in = [&](const Circle& c, double x, double y, double scale) {
        const double dx = (x - c.x) / stretch, dy = y - c.y;
        return dx * dx + dy * dy <= c.r * c.r * scale * scale;
    };
    auto inside = [&](double x, double y) {
        if (y > baseY) return false;
        for (const auto& c : cs)
            if (in(c, x, y, 1.0)) return true;
        return false;
    };
    const int x0 = static_cast<int>(std::floor(cx - 2.0 * size * stretch));
    const int x1 = static_cast<int>(std::ceil(cx + 2.0 * size * stretch));
    const int y0 = static_cast<int>(std::floor(baseY - 2.0 * size)), y1 = static_cast<int>(std::ceil(baseY));
    const double bottomBand = std::max(2.0, size * 0.16);
    const double shadeShift = std::max(2.0, size * 0.14);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            if (!inside(px, py)) continue;
            // Each puff is a ball lit from the top left; a pixel takes the
            // light of the puff it lies deepest in, so every bump shows.
            double deepest = -1.0, light = 0.0;
            for (const auto& c : cs) {
                const double nx = (px - c.x) / (c.r * stretch), ny = (py - c.y) / c.r;
                const double depth = 1.0 - (nx * nx + ny * ny);
                if (depth > deepest) {
                    deepest = depth;
                    // The ball's surface normal against light from the top left and front.
                    light = -0.5 * nx - 0.65 * ny + 0.57 * std::sqrt(std::max(0.0, depth));
                }
            }
            int tone = light > 0.62 ? 0 : 1;
            if (py > baseY - bottomBand || !inside(px + shadeShift * 0.6, py + shadeShift)) tone = 2;
            // The underside of a big cloud: its deepest shade, a sign of its bulk.
            if (py > baseY - bottomBand * 0.5 && size >= 20.0) tone = 3;
            if (wrap)
                PutWrapped(img, x, y, tones[tone]);
            else
                Put(img, x, y, tones[tone]);
        }
}

std::vector<CloudShape> CloudList(const Params& p, const std::string& key) {
    const auto& list = p.List(key);
    std::vector<CloudShape> out;
    for (std::size_t i = 0; i + 3 < list.size(); i += 4) out.push_back({list[i], list[i + 1], list[i + 2], list[i + 3]});
    return out;
}

void CloudTones(const Params& p, Rgb tones[4]) {
    tones[0] = p.Colour("cloud.white");
    tones[1] = p.Colour("cloud.mid");
    tones[2] = p.Colour("cloud.shade");
    tones[3] = p.Colour("cloud.deep");
}

// The sky moves faster than the rocks, so it carries what looks near: big,
// strongly shaded clouds of many shapes across the whole width. What would
// show its speed without looking near (a row of distant humps) is left out:
// the haze at the horizon is flat.
gen::Image MakeSky(const Params& p) {
    gen::Image img(320, 240);
    const int dither = p.Int("sky.dither");
    DrawSkyGradient(img, p.Colour("sky.top"), p.Colour("sky.bottom"), p.Int("sky.bands"), p.Int("sky.span", 0),
                    p.Int("sky.span", 1), dither);
    DrawSkyGradient(img, p.Colour("sky.bottom"), p.Colour("sky.horizon"), p.Int("sky.horizonbands"),
                    p.Int("sky.horizonspan", 0), p.Int("sky.horizonspan", 1), dither, p.Int("sky.horizonspan", 0));
    Rgb tones[4];
    CloudTones(p, tones);
    const std::uint64_t seed = p.Seed("sky.seed");
    const auto clouds = CloudList(p, "sky.clouds");
    for (std::size_t i = 0; i < clouds.size(); ++i) DrawCloud(img, clouds[i], seed + i, tones, true);
    return img;
}

namespace {

// Heights of one ridge round the picture: a base row lifted by two periodic
// noises ("period amplitude" recipes), so the ridge tiles.
std::vector<int> Ridge(const Params& p, const std::string& key, std::uint64_t seed) {
    PeriodicNoise coarse(p.Int(key + ".coarse", 0), seed), fine(p.Int(key + ".fine", 0), seed + 1);
    const double coarseScale = 320.0 / p.Int(key + ".coarse", 0), fineScale = 320.0 / p.Int(key + ".fine", 0);
    const double base = p.Num(key + ".base");
    std::vector<int> top(320);
    for (int x = 0; x < 320; ++x) {
        // Sharpened peaks: mountains, not dunes.
        const double c = coarse.At(x / coarseScale), f = fine.At(x / fineScale);
        top[static_cast<std::size_t>(x)] = static_cast<int>(
            std::lround(base - p.Num(key + ".coarse", 1) * std::pow(c, 1.4) - p.Num(key + ".fine", 1) * f));
    }
    return top;
}

}  // namespace

// The rocks move at half the sky's speed, so they are made to look far off:
// two ranges of distant mountains in the blue of the haze, pale, without
// outlines or fine detail, their feet lost in mist.
gen::Image MakeRocks(const Params& p) {
    gen::Image img(320, 240);
    const std::uint64_t seed = p.Seed("rock.seed");
    const int top0 = 216;
    std::vector<int> far = Ridge(p, "rock.far", seed), near = Ridge(p, "rock.near", seed + 10);
    // The highest peak touches the band's top row.
    const int peak = *std::min_element(far.begin(), far.end());
    for (auto& t : far) t = std::max(top0, t - (peak - top0));
    const Rgb farC = p.Colour("rock.far"), farLit = p.Colour("rock.farlit"), nearC = p.Colour("rock.near"),
              nearLit = p.Colour("rock.nearlit"), mist = p.Colour("rock.mist");
    const int mistFrom = p.Int("rock.mistrows", 0), mistTo = p.Int("rock.mistrows", 1);
    auto at = [](const std::vector<int>& r, int x) { return r[static_cast<std::size_t>(((x % 320) + 320) % 320)]; };
    for (int y = top0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inNear = y >= at(near, x), inFar = y >= at(far, x);
            if (!inNear && !inFar) continue;
            const std::vector<int>& r = inNear ? near : far;
            // Faces turned to the light, from the top left, are lit: where the
            // ridge falls away to the left.
            const bool lit = at(r, x - 2) > at(r, x + 2);
            Rgb c = inNear ? (lit ? nearLit : nearC) : (lit ? farLit : farC);
            // Mist gathers at the feet, dithered in.
            const double m = std::clamp((y - mistFrom + 0.5) / (mistTo - mistFrom), 0.0, 1.0);
            if (m * 16.0 > Bayer4(x, y) + 0.5) c = mist;
            Put(img, x, y, c);
        }
    return img;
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
