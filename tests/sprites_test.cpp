// The sprite strips: sizes, clean collision outlines and the few shapes the
// game's touch tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace {

struct Strip {
    const char* file;
    int w, h, cellW, cellH;
};

// The count must match the rows. A larger one would leave a zeroed entry at the end, with a null
// file name and a cell width of 0 that the frame loop divides by.
constexpr std::array<Strip, 9> kStrips{{
    {"ballMon.png", 128, 32, 32, 32},
    {"SparkGFX.png", 8, 8, 8, 8},
    {"flame.png", 16, 16, 16, 16},
    {"DragonStrip.png", 48, 24, 24, 24},
    {"Wings_Red_Strip.png", 96, 24, 24, 24},
    {"Bombgfx.png", 16, 16, 16, 16},
    {"items.png", 48, 16, 16, 16},
    {"Fruit_Strip2.png", 288, 32, 32, 32},
    {"EnemyStrip01_wk3.png", 128, 16, 16, 16},
}};

// A decoded picture, row by row from the top left, four bytes to a pixel with alpha last. Alpha
// makes no range check, so the tests assert the width before they read pixels.
struct Img {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // In a picture 16 wide, pixel (3, 2) has its alpha at byte (2 * 16 + 3) * 4 + 3 = 143.
    int Alpha(int x, int y) const { return rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)]; }
    bool Solid(int x, int y) const { return Alpha(x, y) >= 128; }
};

// A failed load is reported without ending the test, since gtest's fatal asserts can't be used in
// a function that returns a value. The caller still gets an Img, and its own size asserts have to
// stop it.
Img Load(const std::string& file) {
    std::ifstream in(std::string(ZAVOK_SOURCE_DIR "/assets/") + file, std::ios::binary);
    // The extra parentheses round the first argument keep this from being read as a function
    // declaration. A file that can't be opened gives an empty vector, which the next check reports
    // without calling the decoder.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Img img;
    if (bytes.empty() || !zavok::DecodePng(bytes.data(), bytes.size(), img.w, img.h, img.rgba)) ADD_FAILURE() << file;
    return img;
}

// Number of 4-connected groups of pixels in a cell for which pick(x, y) holds,
// and whether every group holds a pixel for which seed(x, y) holds.
template <class Pick, class Seed>
int Groups(int cw, int ch, Pick pick, Seed seed, bool& allSeeded) {
    // -1 marks a pixel not reached yet; any other value is the number of the group that took it.
    // Only pixels that satisfy pick are ever labelled.
    std::vector<int> label(static_cast<std::size_t>(cw * ch), -1);
    int groups = 0;
    // Stays true when no pixel satisfies pick, so a caller to whom an empty cell matters must also
    // look at the count.
    allSeeded = true;
    for (int y0 = 0; y0 < ch; ++y0) {
        for (int x0 = 0; x0 < cw; ++x0) {
            if (!pick(x0, y0) || label[static_cast<std::size_t>(y0 * cw + x0)] >= 0) continue;
            bool seeded = false;
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            label[static_cast<std::size_t>(y0 * cw + x0)] = groups;
            while (!todo.empty()) {
                auto [x, y] = todo.back();
                todo.pop_back();
                seeded = seeded || seed(x, y);
                const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                for (int d = 0; d < 4; ++d) {
                    // This test comes before label and pick are touched. It keeps the flood inside
                    // the cell, so a shape can't join up with one in the neighbouring frame.
                    if (nx[d] < 0 || ny[d] < 0 || nx[d] >= cw || ny[d] >= ch) continue;
                    auto& l = label[static_cast<std::size_t>(ny[d] * cw + nx[d])];
                    if (l < 0 && pick(nx[d], ny[d])) {
                        l = groups;
                        todo.emplace_back(nx[d], ny[d]);
                    }
                }
            }
            // One group without a seed pixel is enough to make the result false for good.
            allSeeded = allSeeded && seeded;
            ++groups;
        }
    }
    return groups;
}

int SolidCount(const Img& img, int x0, int cw, int ch) {
    int n = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) n += img.Solid(x0 + x, y);
    return n;
}

TEST(Sprites, EveryFrameIsOneCleanShapeOfTheRightSize) {
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.file);
        Img img = Load(s.file);
        ASSERT_EQ(img.w, s.w);
        ASSERT_EQ(img.h, s.h);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const int a = img.Alpha(x, y);
                // Stricter than Solid: an alpha of 200 would count as solid but fails here, so no
                // soft edges get in.
                ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a << " at " << x << "," << y;
            }
        for (int f = 0; f < s.w / s.cellW; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const int x0 = f * s.cellW;
            bool seeded = false;
            // An empty frame gives 0 and a stray pixel gives 2. Pixels that touch only at a corner
            // count as separate. The seed accepts every pixel, so seeded carries no news here.
            EXPECT_EQ(Groups(s.cellW, s.cellH, [&](int x, int y) { return img.Solid(x0 + x, y); },
                             [](int, int) { return true; }, seeded),
                      1);
        }
    }
}

TEST(Sprites, SparkIsTransparentOnlyInItsCorners) {
    Img img = Load("SparkGFX.png");
    ASSERT_EQ(img.w, 8);
    auto corner = [](int x, int y) { return (x == 0 || x == 7) && (y == 0 || y == 7); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (corner(x, y)) {
                EXPECT_FALSE(img.Solid(x, y)) << x << "," << y;
            }
    bool seeded = false;
    // Here the transparent pixels are grouped. Four groups that each hold a corner pixel means one
    // group per corner: two corners joined along an edge would give 3, and a hole inside would add
    // a group with no seed. A group may be larger than its corner pixel.
    const int groups = Groups(8, 8, [&](int x, int y) { return !img.Solid(x, y); }, corner, seeded);
    EXPECT_EQ(groups, 4);
    EXPECT_TRUE(seeded) << "a transparent hole away from the corners";
    // The edges' middles are solid: the rim is round, not a diamond.
    EXPECT_TRUE(img.Solid(3, 0) && img.Solid(0, 4) && img.Solid(7, 3) && img.Solid(4, 7));
}

// Frames 1 to 3 are compared with frame 0 pixel by pixel, by solidity alone, so their colours are
// free to differ.
TEST(Sprites, BossKeepsItsSilhouetteWhenHurt) {
    Img img = Load("ballMon.png");
    ASSERT_EQ(img.w, 128);
    for (int f = 1; f < 4; ++f)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(img.Solid(x, y), img.Solid(f * 32 + x, y)) << "frame " << f << " at " << x << "," << y;
}

TEST(Sprites, CollisionFramesFillTheirCells) {
    // The enemy strip's frame 0 stands for every enemy, the boss's frame 0 for
    // every boss frame: both must be compact and large.
    struct Case {
        const char* file;
        int cell, minSolid;
    };
    // The floors are 150 of the 256 pixels in a 16 by 16 cell and 500 of the 1024 in a 32 by 32
    // one.
    const Case cases[] = {{"EnemyStrip01_wk3.png", 16, 150}, {"ballMon.png", 32, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Img img = Load(c.file);
        ASSERT_GE(img.w, c.cell);
        EXPECT_GE(SolidCount(img, 0, c.cell, c.cell), c.minSolid);
    }
}

TEST(Sprites, BulletIsASolidCentredBall) {
    Img img = Load("Bombgfx.png");
    ASSERT_EQ(img.w, 16);
    // The box starts inside out, so the first solid pixel sets all four sides. With no solid pixel
    // the width comes to -1 - 16 + 1 = -16 and fails the lower bound.
    int x0 = 16, y0 = 16, x1 = -1, y1 = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (img.Solid(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    EXPECT_GE(x1 - x0 + 1, 8);
    EXPECT_LE(x1 - x0 + 1, 10);
    EXPECT_GE(y1 - y0 + 1, 8);
    EXPECT_LE(y1 - y0 + 1, 10);
    // First and last column add up to 15 when the box is centred in 16 pixels: 3 to 12 is exact.
    // An odd width can't be centred, as 4 to 12 gives 16, hence the tolerance of 1.
    EXPECT_LE(std::abs((x0 + x1) - 15), 1);
    EXPECT_LE(std::abs((y0 + y1) - 15), 1);
    // No holes: every transparent pixel reaches the border.
    bool seeded = false;
    // The number of groups is ignored, because the surroundings may be one piece or several; what
    // counts is that each touches the border.
    Groups(16, 16, [&](int x, int y) { return !img.Solid(x, y); },
           [](int x, int y) { return x == 0 || y == 0 || x == 15 || y == 15; }, seeded);
    EXPECT_TRUE(seeded);
}

TEST(Sprites, WingSitsOnTheDragonsBack) {
    Img body = Load("DragonStrip.png");
    Img wing = Load("Wings_Red_Strip.png");
    ASSERT_EQ(body.w, 48);
    ASSERT_EQ(wing.w, 96);
    // Every pairing is tried, 2 body frames with 4 wing frames, with both cells laid on the same
    // origin.
    for (int bodyFrame = 0; bodyFrame < 2; ++bodyFrame) {
        for (int f = 0; f < 4; ++f) {
            // The wing's root lies over the body: some wing pixel covers a body pixel.
            int shared = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) shared += wing.Solid(f * 24 + x, y) && body.Solid(bodyFrame * 24 + x, y);
            EXPECT_GE(shared, 4) << "body frame " << bodyFrame << ", wing frame " << f;
        }
    }
}

// The touch tests read only which pixels are solid (alpha 128 or more), and
// the replays depend on every one of them: the pictures may be recoloured at
// will, but the solid set of each frame the game tests must stay exactly as
// it is. Each frame's set is pinned by a 64-bit FNV-1a over its rows.
std::uint64_t SolidFingerprint(const Img& img, int x0, int cw, int ch) {
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Each pixel goes in as a whole step, 0 or 1, with the xor before the multiplication,
            // which wraps at 64 bits. The walk is row by row; another order or another threshold
            // in Solid would change the pinned values.
            h ^= img.Solid(x0 + x, y) ? 1u : 0u;
            h *= 1099511628211ull;
        }
    return h;
}

TEST(Sprites, TouchShapesAreUnchanged) {
    struct Case {
        const char* file;
        int cell;
        // The length of this list decides how many frames are checked: the enemy strip and the
        // boss pin frame 0 alone. Equal values, as for items.png, mean frames of the same shape.
        std::vector<std::uint64_t> frames;  // fingerprints of frames 0, 1, ...
    };
    const Case cases[] = {
        {"DragonStrip.png", 24, {0xda7d4b91f2782654ull, 0xf8d20a7b86d45bf7ull}},
        {"EnemyStrip01_wk3.png", 16, {0x2ca0b9fea627da05ull}},
        {"ballMon.png", 32, {0x2a3edd284f25e1a1ull}},
        {"Bombgfx.png", 16, {0x099cfdba1ee41229ull}},
        {"SparkGFX.png", 8, {0x20eef64eb8106f29ull}},
        {"flame.png", 16, {0x3162ac93a1146854ull}},
        {"Fruit_Strip2.png", 32,
         {0x1a620556baf2fadbull, 0xb879433a7dca1c65ull, 0x7722f8ed96e254fdull, 0x66f08233dc540b22ull,
          0x2f44b3a63cd6ed45ull, 0x59075498668ab0c5ull, 0x763481b8e36a92c6ull, 0xa6e5ef093a4ffff1ull}},
        {"items.png", 16, {0xa0ed0d6ac0816029ull, 0xa0ed0d6ac0816029ull, 0xa0ed0d6ac0816029ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Img img = Load(c.file);
        // Makes sure that every pinned frame lies inside the picture: two dragon frames need 24 *
        // 2 = 48 columns.
        ASSERT_GE(img.w, c.cell * static_cast<int>(c.frames.size()));
        ASSERT_EQ(img.h, c.cell);
        for (std::size_t f = 0; f < c.frames.size(); ++f)
            EXPECT_EQ(SolidFingerprint(img, static_cast<int>(f) * c.cell, c.cell, c.cell), c.frames[f])
                << "frame " << f << ": the solid pixels changed (fingerprint 0x" << std::hex
                << SolidFingerprint(img, static_cast<int>(f) * c.cell, c.cell, c.cell) << ")";
    }
}

}  // namespace
