// The big pictures and the fonts: sizes, seamless scrolling of the backdrop,
// the shapes the screens rely on, and the font cells the text routines index.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace {

struct Img {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const { return &rgba[static_cast<std::size_t>((y * w + x) * 4)]; }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
    std::uint32_t Pixel(int x, int y) const {
        const std::uint8_t* p = At(x, y);
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    }
};

Img Load(const std::string& name) {
    std::ifstream in(std::string(ZAVOK_SOURCE_DIR "/assets/") + name, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Img img;
    if (!zavok::DecodePng(bytes.data(), bytes.size(), img.w, img.h, img.rgba)) ADD_FAILURE() << name << " does not decode";
    return img;
}

int OpaqueInCell(const Img& img, int cx, int cy, int cw, int ch) {
    int n = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) n += img.Alpha(cx * cw + x, cy * ch + y) != 0;
    return n;
}

// Number of rows in which column a and column b differ.
int ColumnDifference(const Img& img, int a, int b) {
    int n = 0;
    for (int y = 0; y < img.h; ++y) n += img.Pixel(a, y) != img.Pixel(b, y);
    return n;
}

TEST(ScenePictures, SizesAndOpacity) {
    struct Case {
        const char* file;
        int w, h;
        bool opaque;
    };
    const std::array<Case, 7> cases{{
        {"FinalTitle.png", 320, 240, true},
        {"Sky7.png", 320, 240, true},
        {"RockLayer4.png", 320, 240, false},
        {"SkyClouds.png", 320, 240, false},
        {"Explosion.png", 320, 32, false},
        {"funny_fonts3.png", 320, 192, false},
        {"font8x16.png", 128, 96, false},
    }};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Img img = Load(c.file);
        ASSERT_EQ(img.w, c.w);
        ASSERT_EQ(img.h, c.h);
        if (!c.opaque) continue;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) ASSERT_EQ(img.Alpha(x, y), 255) << x << "," << y;
    }
}

// Scrolling puts column 0 right after column 319: the seam must be no more
// abrupt than the ordinary steps between neighbouring columns.
TEST(ScenePictures, BackdropTilesHorizontally) {
    for (const char* file : {"Sky7.png", "RockLayer4.png", "SkyClouds.png"}) {
        SCOPED_TRACE(file);
        Img img = Load(file);
        ASSERT_EQ(img.w, 320);
        std::vector<int> inner;
        for (int x = 0; x + 1 < img.w; ++x) inner.push_back(ColumnDifference(img, x, x + 1));
        std::sort(inner.begin(), inner.end());
        const int usual = inner[inner.size() * 95 / 100];
        EXPECT_LE(ColumnDifference(img, 319, 0), usual);
    }
}

TEST(ScenePictures, RockBandHugsTheBottom) {
    Img img = Load("RockLayer4.png");
    ASSERT_EQ(img.h, 240);
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(img.Alpha(x, y), 0) << x << "," << y;
    int topRowSolid = 0;
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(img.Alpha(x, 239), 255) << "column " << x << " has a gap at the bottom";
        topRowSolid += img.Alpha(x, 216) == 255;
    }
    EXPECT_GT(topRowSolid, 0) << "the band should reach its top row somewhere";
}

// Cell n of the bitmap font holds character n + 32; only ( ) 0-9 : < = A-Z exist.
TEST(BitmapFont, GlyphsExactlyInTheirCells) {
    Img img = Load("funny_fonts3.png");
    ASSERT_EQ(img.w, 320);
    ASSERT_EQ(img.h, 192);
    std::set<int> drawn = {8, 9, 26, 28, 29};
    for (int n = 16; n <= 25; ++n) drawn.insert(n);
    for (int n = 33; n <= 58; ++n) drawn.insert(n);
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE("cell " + std::to_string(n) + " '" + std::string(1, static_cast<char>(n + 32)) + "'");
        int opaque = OpaqueInCell(img, n % 10, n / 10, 32, 32);
        if (drawn.count(n)) {
            EXPECT_GT(opaque, n == 26 ? 20 : 80);
        } else {
            EXPECT_EQ(opaque, 0);
        }
    }
    // Hard pixels: the font is drawn with masked blending.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_TRUE(img.rgba[i] == 0 || img.rgba[i] == 255);
}

TEST(TextFont, PrintableGlyphsAreWhiteOnClear) {
    Img img = Load("font8x16.png");
    ASSERT_EQ(img.w, 128);
    ASSERT_EQ(img.h, 96);
    for (int c = 32; c < 127; ++c) {
        SCOPED_TRACE(c);
        int cell = c - 32, lit = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t* p = img.At((cell % 16) * 8 + x, (cell / 16) * 16 + y);
                if (p[3] == 0) continue;
                ++lit;
                EXPECT_EQ(p[3], 255);
                EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
            }
        if (c == ' ') {
            EXPECT_EQ(lit, 0);
        } else {
            EXPECT_GT(lit, 0);
        }
    }
}

// The burst swells to its largest in frame 4 and then breaks up; drawn
// additively and masked, so it holds no black and no half-transparent pixels,
// and in fire colours only: grey smoke, added onto a bright sky, would only
// pale it.
TEST(ExplosionStrip, GrowsThenBreaksUp) {
    Img img = Load("Explosion.png");
    ASSERT_EQ(img.w, 320);
    ASSERT_EQ(img.h, 32);
    std::array<int, 10> count{};
    for (int f = 0; f < 10; ++f) count[static_cast<std::size_t>(f)] = OpaqueInCell(img, f, 0, 32, 32);
    for (int f = 0; f < 4; ++f) EXPECT_LT(count[f], count[f + 1]) << "frame " << f;
    for (int f = 4; f < 9; ++f) EXPECT_GT(count[f], count[f + 1]) << "frame " << f;
    EXPECT_GT(count[9], 0) << "the last frame still shows embers";
    EXPECT_LT(count[0], 64) << "frame 0 is a speck";
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t* p = img.At(x, y);
            ASSERT_TRUE(p[3] == 0 || p[3] == 255) << x << "," << y;
            if (!p[3]) continue;
            ASSERT_GT(p[0] + p[1] + p[2], 0) << "black vanishes under masking at " << x << "," << y;
            // Fire: red over green over blue, and never a grey unless white-hot.
            EXPECT_TRUE(p[0] >= p[1] && p[1] >= p[2]) << "not a fire colour at " << x << "," << y;
            EXPECT_TRUE(p[0] - p[2] >= 40 || p[2] >= 200) << "grey at " << x << "," << y;
        }
}

// The menu and its highlight bar sit on rows 120 to 147: the title keeps them
// to the plain gradient (a handful of colours), nothing drawn across them.
TEST(TitlePicture, MenuRowsStayCalm) {
    Img img = Load("FinalTitle.png");
    ASSERT_EQ(img.h, 240);
    std::set<std::uint32_t> colours;
    for (int y = 120; y < 148; ++y)
        for (int x = 0; x < 320; ++x) colours.insert(img.Pixel(x, y));
    EXPECT_LE(colours.size(), 4u);
}

// Logo, dragon, fruit, clouds and mountains share one pixel size: the whole
// picture is made of 2 x 2 blocks of one colour.
TEST(TitlePicture, OnePixelSizeThroughout) {
    Img img = Load("FinalTitle.png");
    ASSERT_EQ(img.w, 320);
    ASSERT_EQ(img.h, 240);
    int mixed = 0;
    for (int y = 0; y < 240; y += 2)
        for (int x = 0; x < 320; x += 2) {
            const std::uint32_t c = img.Pixel(x, y);
            mixed += img.Pixel(x + 1, y) != c || img.Pixel(x, y + 1) != c || img.Pixel(x + 1, y + 1) != c;
        }
    EXPECT_EQ(mixed, 0) << "2 x 2 blocks with more than one colour";
}

}  // namespace
