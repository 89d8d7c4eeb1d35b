/*
 * Rebuilds small pieces of the game's picture in memory and reduces them to mean colours,
 * contrasts and shares. Sprite measures take a Strip from LoadStrip, whose ok flag the caller must
 * test, since the measures don't look at it. Solid decides which sprite pixels count, Times
 * applies the draw colour, and Sum gathers the results. Colours stay fractional throughout, and
 * their means are taken on sRGB values, not on linear light.
 */
#include "review/on_screen.h"

#include <algorithm>
#include <cmath>

namespace review {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Solid(const Strip& s, int frame, int x, int y) {
    // Outside the cell counts as clear, so neighbouring frames don't leak in, and Depth and
    // StackSparks may probe past the edge.
    if (x < 0 || y < 0 || x >= s.cellW || y >= s.cellH) return false;
    return s.img.At(frame * s.cellW + x, y)[3] >= 128;
}

// Steps from (x, y) to the nearest clear pixel or the cell's edge, up to 3.
int Depth(const Strip& s, int frame, int x, int y) {
    // Tries diamond-shaped rings of growing size, counting steps sideways and up or down, so the
    // first ring with a clear pixel gives the distance.
    for (int d = 1; d <= 3; ++d)
        for (int j = -d; j <= d; ++j)
            for (int i = -d; i <= d; ++i)
                if (std::abs(i) + std::abs(j) == d && !Solid(s, frame, x + i, y + j)) return d;
    // No clear pixel within three steps, as at the centre of a solid 7 x 7 cell, where the outside
    // begins four steps away.
    return 4;
}

Rgb Times(Rgb c, Rgb tint) { return Rgb{c.r * tint.r / 255.0, c.g * tint.g / 255.0, c.b * tint.b / 255.0}; }

struct Sum {
    double r = 0, g = 0, b = 0;
    int n = 0;
    void Add(Rgb c) {
        r += c.r, g += c.g, b += c.b;
        ++n;
    }
    // An empty sum gives black instead of dividing by zero; n tells it from a real black.
    Rgb Mean() const { return n ? Rgb{r / n, g / n, b / n} : Rgb{}; }
};

Rgb PixelOf(const gen::Image& img, int x, int y) {
    const std::uint8_t* p = img.At(x, y);
    return Rgb{double(p[0]), double(p[1]), double(p[2])};
}

}  // namespace

Strip LoadStrip(const std::string& dir, const std::string& name, int cellW, int cellH) {
    Strip s;
    // The size is tested only after a successful read; a picture smaller than one cell is refused.
    s.ok = gen::ReadPng(dir + "/" + name, s.img) && s.img.w >= cellW && s.img.h >= cellH;
    s.cellW = cellW;
    s.cellH = cellH;
    // A partial cell at the right is dropped: 100 pixels at cellW 32 make 3 frames. cellW must not
    // be 0.
    s.frames = s.ok ? s.img.w / cellW : 0;
    return s;
}

Rgb MeanSolid(const Strip& s, int frame, Rgb tint, Part part) {
    Sum sum;
    for (int y = 0; y < s.cellH; ++y)
        for (int x = 0; x < s.cellW; ++x) {
            if (!Solid(s, frame, x, y)) continue;
            const int d = Depth(s, frame, x, y);
            // Pixels at depth 2 belong to neither Rim nor Core and count only for All. A sprite
            // too thin to reach depth 3 gives black for Core.
            if ((part == Part::Rim && d != 1) || (part == Part::Core && d < 3)) continue;
            sum.Add(Times(PixelOf(s.img, frame * s.cellW + x, y), tint));
        }
    return sum.Mean();
}

Rgb MeanSky(const gen::Image& sky, Rgb tint, int y0, int y1) {
    Sum sum;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < sky.w; ++x) sum.Add(Times(PixelOf(sky, x, y), tint));
    return sum.Mean();
}

Rgb MeanSkyHighlights(const gen::Image& sky, Rgb tint) {
    std::vector<std::pair<double, Rgb>> px;
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < sky.w; ++x) {
            Rgb c = PixelOf(sky, x, y);
            // Ranked by the untinted luminance, so the same pixels are chosen whatever the tint.
            px.emplace_back(Luminance(c), c);
        }
    std::sort(px.begin(), px.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Sum sum;
    // A sky 320 wide has 69120 pixels here, of which the first 6912 are averaged.
    for (std::size_t i = 0; i < px.size() / 10; ++i) sum.Add(Times(px[i].second, tint));
    return sum.Mean();
}

SparkStack StackSparks(const Strip& spark, Rgb tint) {
    // A 40 x 40 canvas with the sparks' corner at (16, 16); a spark turns by
    // its spin each frame, spins spread evenly over -15..15 degrees, four
    // frames after firing.
    constexpr int kSize = 40, kOrigin = 16;
    std::vector<Rgb> canvas(kSize * kSize);
    std::vector<bool> covered(kSize * kSize, false);
    for (int i = 0; i < 10; ++i) {
        // Spins of -13.5 to 13.5 are the middles of ten equal slices of the range; after four
        // frames the angles run from -54 to 54 degrees.
        const double angle = 4.0 * (-13.5 + 3.0 * i) * kPi / 180.0;
        const double c = std::cos(angle), s = std::sin(angle);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Screen pixel centre back into the picture.
                const double px = x + 0.5 - kOrigin, py = y + 0.5 - kOrigin;
                // Rotating backwards from each canvas pixel leaves no holes, which turning the
                // spark's pixels forwards could.
                const int u = static_cast<int>(std::floor(c * px + s * py));
                const int v = static_cast<int>(std::floor(-s * px + c * py));
                if (!Solid(spark, 0, u, v)) continue;
                // Later sparks overwrite earlier ones, so only the topmost colour at each place
                // enters the mean and the dark share.
                canvas[y * kSize + x] = Times(PixelOf(spark.img, u, v), tint);
                covered[y * kSize + x] = true;
            }
    }
    Sum sum;
    int dark = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
        if (!covered[i]) continue;
        sum.Add(canvas[i]);
        dark += Luminance(canvas[i]) < 0.02;
    }
    return SparkStack{sum.Mean(), sum.n ? double(dark) / sum.n : 0.0};
}

Burst AddExplosion(const Strip& explosion, int frame, const gen::Image& sky, Rgb tint) {
    Sum file, screen, behind;
    double lumScreen = 0, lumBehind = 0;
    int grey = 0;
    // Steps of 24 make the 32-pixel squares overlap. Rows start at 16, 40 and so on to 184, whose
    // square ends exactly at 216.
    for (int py = 16; py + 32 <= 216; py += 24)
        for (int px = 0; px + 32 <= sky.w; px += 24)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const std::uint8_t* s = explosion.img.At(frame * 32 + x, y);
                    // Pure black is masked away when the game loads the strip.
                    if (s[3] == 0 || (s[0] == 0 && s[1] == 0 && s[2] == 0)) continue;
                    // Alpha scales the light before it is added, so a half-transparent pixel adds
                    // half its colour.
                    const Rgb src{s[0] * s[3] / 255.0, s[1] * s[3] / 255.0, s[2] * s[3] / 255.0};
                    const Rgb under = Times(PixelOf(sky, px + x, py + y), tint);
                    const Rgb out{std::min(255.0, under.r + src.r), std::min(255.0, under.g + src.g),
                                  std::min(255.0, under.b + src.b)};
                    file.Add(src);
                    screen.Add(out);
                    behind.Add(under);
                    lumScreen += Luminance(out);
                    lumBehind += Luminance(under);
                    const Lab lab = ToLab(src);
                    grey += Chroma(lab) < 20.0 && lab.l > 20.0 && lab.l < 85.0;  // white-hot is not smoke
                }
    Burst b;
    // Counts drawn pixels over all the places, not within one frame. The three sums grow together,
    // so file.n serves as the divisor for each total.
    b.pixels = file.n;
    if (!file.n) return b;
    b.file = file.Mean();
    b.onScreen = screen.Mean();
    b.behind = behind.Mean();
    b.deltaE = DeltaE(b.onScreen, b.behind);
    // Averages the luminances themselves; the luminance of the mean colour would differ, because
    // Linear is a curve.
    b.contrast = ContrastRatio(lumScreen / file.n, lumBehind / file.n);
    b.greyShare = double(grey) / file.n;
    return b;
}

// Both highlighted and entry index the two-entry tables, so they must be 0 or 1, and the title
// must cover 320 x 240.
double MenuContrast(const gen::Image& title, const gen::Image& font, int highlighted, int entry) {
    const char* texts[2] = {"PLAY", "OPTIONS"};
    const int rows[2] = {120, 135};
    std::vector<Rgb> screen(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) screen[y * 320 + x] = PixelOf(title, x, y);
    for (int y = rows[highlighted]; y < rows[highlighted] + 13; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgb& d = screen[y * 320 + x];
            // The bar goes on before the text, so it colours the ground but not the letters.
            d = Rgb{0.5 * 255 + 0.5 * d.r, 0.5 * 100 + 0.5 * d.g, 0.5 * 50 + 0.5 * d.b};
        }
    std::vector<bool> ink(320 * 240, false);
    for (int e = 0; e < 2; ++e)
        for (int i = 0; texts[e][i]; ++i) {
            // The font has 16 glyphs of 8 x 16 to a row, starting at the space: 'P' is 80 - 32 =
            // 48, so gx = 0 and gy = 48.
            const int c = texts[e][i] - 32, gx = (c % 16) * 8, gy = (c / 16) * 16;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) {
                    if (font.At(gx + x, gy + y)[3] < 128) continue;
                    const int sx = 95 + 8 * i + x, sy = rows[e] + y;
                    screen[sy * 320 + sx] = Rgb{255, 150, 50};
                    ink[sy * 320 + sx] = true;
                }
        }
    // Scanlines come last and darken letters and ground alike on even rows; ink still marks the
    // letters after their colours change.
    for (int y = 0; y < 240; y += 2)
        for (int x = 0; x < 320; ++x) {
            Rgb& d = screen[y * 320 + x];
            d = Rgb{d.r * 0.8, d.g * 0.8, d.b * 0.8};
        }
    // Letters against the ground inside the entry's box (on the bar's rows
    // when the entry is highlighted).
    double lumInk = 0, lumGround = 0;
    int nInk = 0, nGround = 0;
    const int len = static_cast<int>(std::string(texts[entry]).size());
    const int yEnd = rows[entry] + (highlighted == entry ? 13 : 16);
    for (int y = rows[entry]; y < yEnd; ++y)
        for (int x = 95; x < 95 + 8 * len; ++x) {
            const double l = Luminance(screen[y * 320 + x]);
            if (ink[y * 320 + x]) lumInk += l, ++nInk;
            else lumGround += l, ++nGround;
        }
    // ContrastRatio is at least 1, so 0 clearly means there was nothing to compare.
    if (!nInk || !nGround) return 0.0;
    return ContrastRatio(lumInk / nInk, lumGround / nGround);
}

}  // namespace review
