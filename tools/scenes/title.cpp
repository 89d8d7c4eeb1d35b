// The title picture: a deep blue sky, the ZAVOK logo in the bitmap font's
// orange style, the dragon and some fruit drawn large, and the rock band.
// Rows 118 to 150 stay plain sky: the menu and its highlight bar sit there.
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

bool MakeTitle(const Params& p, const std::string& outDir, gen::Image& out) {
    out = gen::Image(320, 240);
    DrawSkyGradient(out, p.Colour("title.top"), p.Colour("title.bottom"), p.Int("title.bands"),
                    p.Int("title.span", 0), p.Int("title.span", 1), p.Int("sky.dither"));
    Rgb tones[4];
    CloudTones(p, tones);
    const auto clouds = CloudList(p, "title.clouds");
    for (std::size_t i = 0; i < clouds.size(); ++i) DrawCloud(out, clouds[i], p.Seed("title.seed") + i, tones, false);

    // The rock band along the bottom.
    gen::Image rocks = MakeRocks(p);
    const int shift = p.Int("title.rockshift");
    for (int y = 216; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t* s = rocks.At((x + shift) % 320, y);
            if (s[3] >= 128) Put(out, x, y, Rgb{s[0], s[1], s[2]});
        }

    DrawLogo(out, p);

    gen::Image fruit;
    if (ReadPng(outDir + "/Fruit_Strip2.png", fruit) && fruit.w >= 256 && fruit.h >= 32) {
        const auto& f = p.List("title.fruit");  // cell, x, y, scale
        for (std::size_t i = 0; i + 3 < f.size(); i += 4)
            BlitScaled(out, fruit, static_cast<int>(f[i]) * 32, 0, 32, 32, static_cast<int>(f[i + 1]),
                       static_cast<int>(f[i + 2]), static_cast<int>(f[i + 3]));
    }
    gen::Image body, wings;
    const int dx = p.Int("title.dragon", 0), dy = p.Int("title.dragon", 1), ds = p.Int("title.dragon", 2);
    const int bodyFrame = p.Int("title.dragon", 3), wingFrame = p.Int("title.dragon", 4);
    if (ReadPng(outDir + "/DragonStrip.png", body) && body.w >= 48 && body.h >= 24) {
        BlitScaled(out, body, bodyFrame * 24, 0, 24, 24, dx, dy, ds);
        if (ReadPng(outDir + "/Wings_Red_Strip.png", wings) && wings.w >= 96 && wings.h >= 24)
            BlitScaled(out, wings, wingFrame * 24, 0, 24, 24, dx, dy, ds);
    } else {
        DrawPlaceholderDragon(out, dx, dy, 24 * ds);
    }
    gen::Image flame;
    const auto& fl = p.List("title.flame");  // x, y, scale
    if (fl.size() >= 3 && ReadPng(outDir + "/flame.png", flame) && flame.w >= 16 && flame.h >= 16)
        BlitScaled(out, flame, 0, 0, 16, 16, static_cast<int>(fl[0]), static_cast<int>(fl[1]), static_cast<int>(fl[2]));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) out.At(x, y)[3] = 255;
    return true;
}

}  // namespace scenes
