// The title picture: an evening blue sky, the ZAVOK logo in the bitmap
// font's orange style, the dragon and some fruit, and the far mountains. All
// of it is drawn at half size and doubled, so every part shows the same
// pixel size. Behind the menu (rows 112 to 155) lies a calm band of night
// blue: the game's orange letters and highlight bar stand out on it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scenes.h"

namespace scenes {

namespace {

void DrawLogo(gen::Image& img, const Params& p) {
    GlyphSource src;
    if (!src.Open(QuicksandBoldPath())) {
        std::fprintf(stderr, "gen-scenes: cannot open %s, title has no logo\n", QuicksandBoldPath().c_str());
        return;
    }
    const char* text = "ZAVOK";
    const int px = p.Int("logo.px");
    const double bold = p.Num("logo.bold");
    const int baseline = p.Int("logo.baseline");
    const int gap = p.Int("logo.gap");
    const auto& bob = p.List("logo.bob");
    const int w = img.w, h = img.h;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w * h), 0);
    // Measure the letters first to centre the word.
    std::vector<Coverage> covs;
    std::vector<int> x0s, x1s;
    int total = 0;
    for (int i = 0; text[i]; ++i) {
        Coverage c;
        if (!src.Render(static_cast<char32_t>(text[i]), px, bold, c)) return;
        int a = c.w, b = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (c.At(x, y) >= 100) {
                    a = std::min(a, x);
                    b = std::max(b, x);
                }
        covs.push_back(c);
        x0s.push_back(a);
        x1s.push_back(b);
        total += b - a + 1 + (i ? gap : 0);
    }
    int pen = (w - total) / 2;
    int capTop = h;
    for (std::size_t i = 0; i < covs.size(); ++i) {
        const Coverage& c = covs[i];
        int dy = baseline - c.top + static_cast<int>(bob[i % bob.size()]);
        int dx = pen - x0s[i];
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (c.At(x, y) >= 100) {
                    int mx = x + dx, my = y + dy;
                    if (mx >= 0 && my >= 0 && mx < w && my < h) {
                        mask[static_cast<std::size_t>(my * w + mx)] = 1;
                        capTop = std::min(capTop, my);
                    }
                }
        pen += x1s[i] - x0s[i] + 1 + gap;
    }
    // Drop shadow: the outlined word, shifted down and right, in dark blue.
    const int r = p.Int("logo.outline");
    const int sx = p.Int("logo.shadow", 0), sy = p.Int("logo.shadow", 1);
    const Rgb shadow = p.Colour("logo.shadowcolour");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool near = false;
            for (int dy = -r; dy <= r && !near; ++dy)
                for (int dx = -r; dx <= r && !near; ++dx) {
                    int mx = x - sx + dx, my = y - sy + dy;
                    if (dx * dx + dy * dy <= r * r + r / 2 && mx >= 0 && my >= 0 && mx < w && my < h &&
                        mask[static_cast<std::size_t>(my * w + mx)])
                        near = true;
                }
            if (near) Put(img, x, y, shadow);
        }
    LetterStyle st;
    st.top = p.Colour("font.top");
    st.bottom = p.Colour("font.bottom");
    st.light = p.Colour("font.light");
    st.shade = p.Colour("font.shade");
    st.outline = p.Colour("font.outline");
    st.outlineRadius = r;
    st.lightDepth = p.Int("logo.edges", 0);
    st.shadeDepth = p.Int("logo.edges", 1);
    st.bands = p.Int("logo.bands");
    PaintLetters(img, 0, 0, w, h, mask, st, capTop, baseline);
}

void DrawPlaceholderDragon(gen::Image& img, int x0, int y0, int size) {
    const Rgb green{60, 170, 60}, dark{20, 70, 30}, eye{255, 255, 255};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double dx = (x - size / 2.0) / (size / 2.0), dy = (y - size / 2.0) / (size / 2.0);
            double d = dx * dx + dy * dy;
            if (d <= 1.0) Put(img, x0 + x, y0 + y, d > 0.8 ? dark : green);
        }
    for (int y = 0; y < size / 8; ++y)
        for (int x = 0; x < size / 10; ++x) Put(img, x0 + size * 2 / 3 + x, y0 + size / 3 + y, eye);
}

}  // namespace

namespace {

// The band behind the menu: one flat dark colour edged by a lighter line.
void DrawMenuGround(gen::Image& img, const Params& p) {
    const int y0 = p.Int("title.menuband", 0), y1 = p.Int("title.menuband", 1);
    const Rgb ground = p.Colour("title.menuground"), edge = p.Colour("title.menuedge");
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < img.w; ++x) Put(img, x, y, (y == y0 || y == y1) ? edge : ground);
}

// The far mountains of the rock band, every other pixel, along the foot.
void DrawMountains(gen::Image& img, const Params& p) {
    const gen::Image rocks = MakeRocks(p);
    const int shift = p.Int("title.rockshift");
    for (int y = img.h - 12; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const std::uint8_t* s = rocks.At((2 * x + shift) % 320, 216 + 2 * (y - (img.h - 12)));
            if (s[3] >= 128) Put(img, x, y, Rgb{s[0], s[1], s[2]});
        }
}

// The dragon breathing a flame, and the fruit, at their own size.
void DrawSprites(gen::Image& img, const Params& p, const std::string& dir) {
    gen::Image fruit, body, wings, flame;
    if (ReadPng(dir + "/Fruit_Strip2.png", fruit) && fruit.w >= 256 && fruit.h >= 32) {
        const auto& f = p.List("title.fruit");  // cell, x, y
        for (std::size_t i = 0; i + 2 < f.size(); i += 3)
            BlitScaled(img, fruit, static_cast<int>(f[i]) * 32, 0, 32, 32, static_cast<int>(f[i + 1]),
                       static_cast<int>(f[i + 2]), 1);
    }
    const int dx = p.Int("title.dragon", 0), dy = p.Int("title.dragon", 1);
    const int bodyFrame = p.Int("title.dragon", 2), wingFrame = p.Int("title.dragon", 3);
    if (ReadPng(dir + "/DragonStrip.png", body) && body.w >= 48 && body.h >= 24) {
        BlitScaled(img, body, bodyFrame * 24, 0, 24, 24, dx, dy, 1);
        if (ReadPng(dir + "/Wings_Red_Strip.png", wings) && wings.w >= 96 && wings.h >= 24)
            BlitScaled(img, wings, wingFrame * 24, 0, 24, 24, dx, dy, 1);
    } else {
        DrawPlaceholderDragon(img, dx, dy, 24);
    }
    if (ReadPng(dir + "/flame.png", flame) && flame.w >= 16 && flame.h >= 16)
        BlitScaled(img, flame, 0, 0, 16, 16, p.Int("title.flame", 0), p.Int("title.flame", 1), 1);
}

}  // namespace

bool MakeTitle(const Params& p, const std::string& outDir, gen::Image& out) {
    gen::Image half(160, 120);
    DrawSkyGradient(half, p.Colour("title.top"), p.Colour("title.bottom"), p.Int("title.bands"),
                    p.Int("title.span", 0), p.Int("title.span", 1), p.Int("title.dither"));
    Rgb tones[4];
    CloudTones(p, tones);
    const auto clouds = CloudList(p, "title.clouds");
    for (std::size_t i = 0; i < clouds.size(); ++i) DrawCloud(half, clouds[i], p.Seed("title.seed") + i, tones, false);
    DrawMenuGround(half, p);
    DrawMountains(half, p);
    DrawLogo(half, p);
    DrawSprites(half, p, outDir);
    out = gen::Image(320, 240);
    BlitScaled(out, half, 0, 0, half.w, half.h, 0, 0, 2);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) out.At(x, y)[3] = 255;
    return true;
}

}  // namespace scenes
