// gen-scenes: the big procedural pictures (sky, rocks, clouds, explosion,
// title) and the two fonts. Every recipe reads its numbers from
// assets-src/scenes/scenes.txt so the look can be tuned without recompiling.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/gen.h"

namespace scenes {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Recipe numbers: "key v1 v2 ..." per line, '#' starts a comment.
class Params {
public:
    bool Load(const std::string& path);
    double Num(const std::string& key, std::size_t i = 0) const;
    int Int(const std::string& key, std::size_t i = 0) const;
    Rgb Colour(const std::string& key) const;
    std::uint64_t Seed(const std::string& key) const;
    const std::vector<double>& List(const std::string& key) const;

private:
    std::map<std::string, std::vector<double>> values_;
};

// ---- small drawing helpers (common.cpp) --------------------------------
void Put(gen::Image& img, int x, int y, Rgb c, int a = 255);
void PutWrapped(gen::Image& img, int x, int y, Rgb c, int a = 255);  // x taken mod width
Rgb Lerp(Rgb a, Rgb b, double t);
int Bayer4(int x, int y);  // 0..15
// Blits src (or a cell of it) scaled by an integer factor, nearest neighbour,
// honouring src alpha (alpha >= 128 is drawn opaque).
void BlitScaled(gen::Image& dst, const gen::Image& src, int sx, int sy, int sw, int sh, int dx, int dy, int scale);
using gen::ReadPng;
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed);
double HashUnit(int x, int y, std::uint32_t seed);  // [0, 1)

// Periodic 1-D value noise: `period` lattice points, smooth (cosine) in
// between, values in [0, 1). Sampled at t in lattice units; wraps.
class PeriodicNoise {
public:
    PeriodicNoise(int period, std::uint64_t seed);
    double At(double t) const;

private:
    std::vector<double> v_;
};

// ---- FreeType glyph coverage (glyphs.cpp) ------------------------------
struct Coverage {
    int w = 0, h = 0;
    int left = 0, top = 0;  // bitmap offset from the pen position (top is up from the baseline)
    int advance = 0;        // in pixels
    std::vector<std::uint8_t> a;
    int At(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : a[static_cast<std::size_t>(y * w + x)]; }
};

class GlyphSource {
public:
    GlyphSource();
    ~GlyphSource();
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;
    bool Open(const std::string& fontPath);
    // Renders `ch` at pixel size `px`, emboldened by `bold` pixels.
    bool Render(char32_t ch, int px, double bold, Coverage& out);

private:
    void* lib_ = nullptr;
    void* face_ = nullptr;
};

std::string QuicksandBoldPath();

// A mask of letters shaded in the game's orange style: fill gradient,
// light top-left inner edge, darker bottom edge, dark outline.
struct LetterStyle {
    Rgb top, bottom, light, shade, outline;
    int outlineRadius = 2;
    int lightDepth = 2;
    int shadeDepth = 2;
    int bands = 6;  // flat colour bands of the gradient
};
// inside[y*w+x] != 0 marks letter pixels; draws into img at (ox, oy).
// yTop / yBottom span the gradient.
void PaintLetters(gen::Image& img, int ox, int oy, int w, int h, const std::vector<std::uint8_t>& inside,
                  const LetterStyle& st, int yTop, int yBottom);

// ---- the pictures ---------------------------------------------------------
gen::Image MakeSky(const Params& p);
gen::Image MakeRocks(const Params& p);
gen::Image MakeCloudLayer(const Params& p);
gen::Image MakeExplosion(const Params& p);
bool MakeBitmapFont(const Params& p, gen::Image& out);
bool MakeTextFont(const std::string& gridPath, gen::Image& out);
bool MakeTitle(const Params& p, const std::string& outDir, gen::Image& out);
// A cloud of round (or, stretched, oval) puffs on a flat base line, centred
// at x; size is its height scale. Used by the sky and the title.
struct CloudShape {
    double x = 0, base = 0, size = 0, stretch = 1;
};
// Clouds listed as "x base size stretch" under a recipe key.
std::vector<CloudShape> CloudList(const Params& p, const std::string& key);
// Lit top, body, shade and (big clouds only) the underside.
void CloudTones(const Params& p, Rgb tones[4]);
void DrawCloud(gen::Image& img, const CloudShape& shape, std::uint64_t seed, const Rgb tones[4], bool wrap);
// Flat colour bands from `top` at row yFrom to `bottom` at yTo, Bayer-dithered
// at the foot of each band, painted on rows paintFrom and below.
void DrawSkyGradient(gen::Image& img, Rgb top, Rgb bottom, int bands, int yFrom, int yTo, int ditherRows,
                     int paintFrom = 0);

int ContactSheet(const std::string& assetsDir, const std::string& outPng);

}  // namespace scenes
