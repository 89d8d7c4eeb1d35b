// The SDL backend drawn with real OpenGL and with SDL's software renderer
// (the offscreen video driver needs no X server), read back from the 320 x
// 240 picture: every case on both.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "platform/embedded.h"
#include "platform/sdl/sdl_platform.h"
#include "renderer_param.h"

namespace zavok {
namespace {

using Rgb = std::array<int, 3>;
using Rgba = std::array<std::uint8_t, 4>;

// Draws through SdlPlatform with each renderer and checks the pixels that come back against
// worked-out colours and exact sets of lit pixels. SetUp opens a new 320 x 240 display for every
// test. Pictures are made in memory, uploaded, and drawn under the blend, colour, alpha, scale and
// rotation set at that moment, which stay in force until changed. Read then copies the display
// into `screen`, the only thing At and Lit look at, so a check of pixels is worth nothing without
// a Read after the last drawing.
class SdlDrawTest : public ::testing::TestWithParam<RendererChoice> {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already named in the environment, so the same tests
        // can be run on another one. SDL looks at these variables when its subsystems start, hence
        // before Init.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SdlSettings settings;
        settings.renderer = GetParam();
        pf = std::make_unique<SdlPlatform>(settings);
        ASSERT_TRUE(pf->Init()) << pf->Error();
        ASSERT_TRUE(pf->OpenDisplay(320, 240, 0)) << pf->Error();
    }

    // A picture made here, cells left to right; pixel(x, y) gives its colour.
    Picture& MakePicture(int w, int h, int cellW, int cellH, int frames,
                         const std::function<Rgba(int, int)>& pixel, bool filtered = false) {
        auto p = std::make_unique<Picture>();
        p->name = "test";
        p->width = w;
        p->height = h;
        p->cellW = cellW;
        p->cellH = cellH;
        p->frames = frames;
        p->filtered = filtered;
        p->rgba.resize(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = pixel(x, y);
                // Rows lie one after another from the top, four bytes a pixel. In a picture 4
                // wide, pixel (1, 2) begins at byte (2 * 4 + 1) * 4 = 36.
                std::copy(c.begin(), c.end(), p->rgba.begin() + (y * w + x) * 4);
            }
        PreparePicture(*p);
        pf->UploadPicture(*p);
        // The vector holds pointers, not pictures, so a reference handed out earlier stays good
        // when a later picture makes the vector grow. Tests rely on this when they hold two
        // pictures at once.
        pictures.push_back(std::move(p));
        return *pictures.back();
    }
    Picture& Solid(int w, int h, Rgba c) {
        return MakePicture(w, h, w, h, 1, [c](int, int) { return c; });
    }

    // Paints the whole screen one colour, replacing what was there, since Mask at alpha 1 mixes
    // nothing in. It leaves the blend at Mask, alpha at 1 and the colour white, so a caller sets
    // its own state afterwards, not before.
    void Background(Rgb c) {
        pf->SetBlend(Blend::Mask);
        pf->SetAlpha(1.0f);
        pf->SetColour(c[0], c[1], c[2]);
        pf->FillRect(0, 0, 320, 240);
        pf->SetColour(255, 255, 255);
    }

    void Read() { ASSERT_TRUE(pf->ReadScreen(screen)); }
    // Gives red, green and blue and drops the alpha byte. At(11, 11) starts at byte (11 * 320 +
    // 11) * 4 = 14124. There is no range check: x must be 0 to 319 and y 0 to 239, and Read must
    // have filled `screen`.
    Rgb At(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>((y * 320 + x) * 4);
        return {screen[i], screen[i + 1], screen[i + 2]};
    }
    // Every pixel that is not black.
    std::set<std::pair<int, int>> Lit() const {
        // Comparing this set with a wanted one finds missing pixels and stray ones alike. A pixel
        // drawn in pure black does not count as lit, so the pictures compared this way use colours
        // that are never (0, 0, 0).
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (At(x, y) != Rgb{0, 0, 0}) lit.insert({x, y});
        return lit;
    }

    std::unique_ptr<SdlPlatform> pf;
    std::vector<std::unique_ptr<Picture>> pictures;
    std::vector<std::uint8_t> screen;
};

// Compares channel by channel, each within the tolerance: a wanted 128 with tolerance 2 takes 126
// to 130, which leaves room for renderers that round differently. Tolerance 0 asks for the exact
// colour. The message gives the whole colour, not just the channel that missed.
void ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], tolerance)
            << what << " channel " << i << " got (" << got[0] << "," << got[1] << "," << got[2] << ")";
}

TEST_P(SdlDrawTest, OpeningGivesAWholeMultipleWindowAndTheOpeningState) {
    int w = 0, h = 0;
    SDL_GetWindowSize(pf->Window(), &w, &h);
    EXPECT_EQ(w % 320, 0);
    // Both sides must be the same multiple, or the picture would be stretched: 960 x 720 gives 3
    // and 3, while 960 x 480 would give 3 and 2.
    EXPECT_EQ(w / 320, h / 240);
    EXPECT_EQ(h % 240, 0);
    EXPECT_STREQ(SDL_GetWindowTitle(pf->Window()), "ZAVOK");

    pf->SetColour(1, 2, 3);
    pf->SetAlpha(0.25f);
    pf->SetBlend(Blend::Add);
    pf->SetScale(2.0f, 3.0f);
    pf->SetRotation(45.0f);
    pf->SetCaption("OTHER");
    // Every part of the drawing state was changed just above, so the checks below would see
    // anything that a second opening failed to put back. The caption is the exception: it belongs
    // to the window and must still be the one set last.
    ASSERT_TRUE(pf->OpenDisplay(320, 240, 0));
    const DrawState& s = pf->State();
    EXPECT_EQ(s.blend, Blend::Mask);
    EXPECT_EQ(std::make_tuple(s.r, s.g, s.b), std::make_tuple(255, 255, 255));
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(std::make_pair(s.scaleX, s.scaleY), std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(s.rotation, 0.0f);
    EXPECT_STREQ(SDL_GetWindowTitle(pf->Window()), "OTHER");
    Read();
    EXPECT_TRUE(Lit().empty()) << "a newly opened display is black";
}

// One 4 x 4 picture of one colour over a background, under each blend.
struct BlendCase {
    const char* name;
    Rgb background;
    Rgba pixel;
    Blend blend;
    Rgb colour;
    float alpha;
    // The colour wanted on the covered pixels, within 2 a channel. Pixels just outside the picture
    // must still be the background exactly.
    Rgb want;
};

TEST_P(SdlDrawTest, ColourAlphaAndBlends) {
    // Picture alpha and overall alpha multiply. Red at 0.5 over blue gives 255 * 0.5, about 128,
    // of each; picture alpha 200 leaves 255 - 200 = 55 of the blue. Additive keeps all the
    // background: 100 + 100 * 128 / 255 is about 150. Mask only decides between drawn opaque and
    // not drawn, the edge lying between 127 and 128 after the multiplication: 255 * 0.4 = 102 is
    // hidden.
    const BlendCase cases[] = {
        {"colour multiplies", {0, 0, 0}, {255, 255, 255, 255}, Blend::Alpha, {255, 128, 0}, 1.0f, {255, 128, 0}},
        {"colour times picture", {0, 0, 0}, {200, 100, 50, 255}, Blend::Alpha, {128, 255, 0}, 1.0f, {100, 100, 0}},
        {"overall alpha", {0, 0, 255}, {255, 0, 0, 255}, Blend::Alpha, {255, 255, 255}, 0.5f, {128, 0, 127}},
        {"picture alpha", {0, 0, 255}, {255, 0, 0, 200}, Blend::Alpha, {255, 255, 255}, 1.0f, {200, 0, 55}},
        {"mask, alpha 200 drawn opaque", {0, 0, 255}, {255, 0, 0, 200}, Blend::Mask, {255, 255, 255}, 1.0f, {255, 0, 0}},
        {"mask, alpha 128 drawn opaque", {0, 0, 255}, {0, 255, 0, 128}, Blend::Mask, {255, 255, 255}, 1.0f, {0, 255, 0}},
        {"mask, alpha 127 not drawn", {0, 0, 255}, {255, 0, 0, 127}, Blend::Mask, {255, 255, 255}, 1.0f, {0, 0, 255}},
        {"mask, alpha 100 not drawn", {0, 0, 255}, {255, 0, 0, 100}, Blend::Mask, {255, 255, 255}, 1.0f, {0, 0, 255}},
        {"mask keeps the colour", {0, 0, 255}, {255, 255, 255, 200}, Blend::Mask, {0, 200, 0}, 1.0f, {0, 200, 0}},
        {"mask hidden by low alpha", {0, 0, 255}, {255, 0, 0, 255}, Blend::Mask, {255, 255, 255}, 0.4f, {0, 0, 255}},
        {"additive", {100, 0, 0}, {100, 50, 0, 255}, Blend::Add, {255, 255, 255}, 1.0f, {200, 50, 0}},
        {"additive, picture alpha", {100, 0, 0}, {100, 100, 100, 128}, Blend::Add, {255, 255, 255}, 1.0f, {150, 50, 50}},
        {"additive, overall alpha", {0, 0, 0}, {200, 200, 200, 255}, Blend::Add, {255, 255, 255}, 0.5f, {100, 100, 100}},
        {"additive saturates", {200, 0, 0}, {100, 0, 0, 255}, Blend::Add, {255, 255, 255}, 1.0f, {255, 0, 0}},
        {"additive with colour", {0, 100, 0}, {255, 255, 255, 255}, Blend::Add, {0, 0, 100}, 1.0f, {0, 100, 100}},
    };
    for (const BlendCase& c : cases) {
        Picture& p = Solid(4, 4, c.pixel);
        Background(c.background);
        pf->SetBlend(c.blend);
        pf->SetColour(c.colour[0], c.colour[1], c.colour[2]);
        pf->SetAlpha(c.alpha);
        // Four pixels from 10 cover 10 to 13 both ways. So (13, 13) is the last one inside, and
        // (14, 11) and (11, 14) are the first ones past the right and lower edges.
        pf->DrawImage(p, 0, 10.0f, 10.0f);
        Read();
        ExpectNear(At(11, 11), c.want, 2, c.name);
        ExpectNear(At(13, 13), c.want, 2, c.name);
        ExpectNear(At(14, 11), c.background, 0, std::string(c.name) + " (right of the picture)");
        ExpectNear(At(11, 14), c.background, 0, std::string(c.name) + " (below the picture)");
    }
}

TEST_P(SdlDrawTest, ShapesFollowColourAlphaAndBlend) {
    // Shapes go by the same rules as pictures. Alpha at 0.5 gives 255 * 0.5 = 128 red and leaves
    // 200 * 0.5 = 100 blue; additive at 0.5 leaves the blue at 200. Under Mask an alpha of 0.3 is
    // below one half, so nothing is drawn.
    const struct {
        const char* name;
        Blend blend;
        float alpha;
        Rgb want;  // a (255, 0, 0) shape over (0, 0, 200)
    } cases[] = {
        {"mask", Blend::Mask, 1.0f, {255, 0, 0}},
        {"mask, low alpha", Blend::Mask, 0.3f, {0, 0, 200}},
        {"alpha", Blend::Alpha, 0.5f, {128, 0, 100}},
        {"additive", Blend::Add, 0.5f, {128, 0, 200}},
    };
    for (const auto& c : cases) {
        Background({0, 0, 200});
        pf->SetBlend(c.blend);
        pf->SetAlpha(c.alpha);
        pf->SetColour(255, 0, 0);
        pf->FillRect(20, 20, 10, 10);
        pf->DrawLine(40, 20, 60, 20);
        Read();
        ExpectNear(At(25, 25), c.want, 2, std::string(c.name) + " rectangle");
        ExpectNear(At(50, 20), c.want, 2, std::string(c.name) + " line");
    }
}

// An asymmetric 3 x 2 picture, every pixel its own colour.
Rgba Marker(int u, int v) {
    // Red runs 40, 100, 160 across and green 40, 140 down, so a mirrored or wrongly turned picture
    // puts a wrong colour somewhere. Blue is 200 throughout, so that no pixel is black and Lit
    // sees all six.
    return {static_cast<std::uint8_t>(40 + 60 * u), static_cast<std::uint8_t>(40 + 100 * v), 200, 255};
}

TEST_P(SdlDrawTest, RotationTurnsClockwiseAboutTheTopLeftCorner) {
    // The corner at (100, 100) is a point between pixels, and the picture turns about it. At 90
    // degrees its rows run downwards and its columns to the left, so the first row lands in column
    // 99, not 100: pixel (2, 1) goes to (99 - 1, 100 + 2) = (98, 102). A turn of -90 must come out
    // the same as 270.
    const struct {
        float degrees;
        // Screen pixel of picture pixel (u, v), the picture drawn at (100, 100).
        std::pair<int, int> (*to)(int u, int v);
    } cases[] = {
        {0.0f, [](int u, int v) { return std::make_pair(100 + u, 100 + v); }},
        {90.0f, [](int u, int v) { return std::make_pair(99 - v, 100 + u); }},   // below, to the left
        {180.0f, [](int u, int v) { return std::make_pair(99 - u, 99 - v); }},   // above, to the left
        {270.0f, [](int u, int v) { return std::make_pair(100 + v, 99 - u); }},  // above, to the right
        {-90.0f, [](int u, int v) { return std::make_pair(100 + v, 99 - u); }},
    };
    Picture& p = MakePicture(3, 2, 3, 2, 1, Marker);
    for (const auto& c : cases) {
        pf->Clear();
        pf->SetBlend(Blend::Alpha);
        pf->SetRotation(c.degrees);
        pf->DrawImage(p, 0, 100.0f, 100.0f);
        Read();
        std::set<std::pair<int, int>> want;
        for (int v = 0; v < 2; ++v)
            for (int u = 0; u < 3; ++u) {
                const auto [x, y] = c.to(u, v);
                want.insert({x, y});
                const Rgba m = Marker(u, v);
                ExpectNear(At(x, y), {m[0], m[1], m[2]}, 1,
                           "rotation " + std::to_string(c.degrees) + " pixel " + std::to_string(u) + "," +
                               std::to_string(v));
            }
        // The colours above prove the six pixels right; this proves there is no seventh, such as
        // an edge smeared over a neighbour by the turn.
        EXPECT_EQ(Lit(), want) << "rotation " << c.degrees;
    }
}

TEST_P(SdlDrawTest, ScaleSetsTheSizeFromTheTopLeftCorner) {
    // Four 2 x 2 quadrants of their own colours.
    const Rgba quad[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    Picture& p = MakePicture(4, 4, 4, 4, 1, [&](int x, int y) { return quad[(y / 2) * 2 + x / 2]; });
    for (const float s : {0.5f, 1.0f, 2.0f, 3.0f}) {
        pf->Clear();
        pf->SetScale(s, s);
        pf->DrawImage(p, 0, 50.0f, 60.0f);
        Read();
        const int size = static_cast<int>(4 * s);
        std::set<std::pair<int, int>> want;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                want.insert({50 + i, 60 + j});
                // Finds the quadrant a screen pixel falls in, whatever the scale. At scale 3 the
                // size is 12, so j = 7, i = 3 gives 7 * 2 / 12 = 1 and 3 * 2 / 12 = 0: quadrant 2,
                // the blue one. At 0.5 the size is 2 and each quadrant is a single pixel.
                const int q = (j * 2 / size) * 2 + (i * 2 / size);
                ExpectNear(At(50 + i, 60 + j), {quad[q][0], quad[q][1], quad[q][2]}, 0,
                           "scale " + std::to_string(s));
            }
        EXPECT_EQ(Lit(), want) << "scale " << s;
    }
}

TEST_P(SdlDrawTest, FilteredPicturesAreSmoothedOthersTakeTheNearestPixel) {
    for (const bool filtered : {false, true}) {
        Picture& p = MakePicture(2, 1, 2, 1, 1, [](int x, int) -> Rgba {
            return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
        }, filtered);
        pf->Clear();
        pf->SetBlend(Blend::Alpha);
        pf->SetScale(16.0f, 1.0f);
        pf->DrawImage(p, 0, 0.0f, 0.0f);
        Read();
        int between = 0;
        // The two pixels are stretched over 32 columns. Values within 8 of black or white count as
        // the end colours, so only a real ramp adds to the count; nearest-pixel drawing must add
        // none.
        for (int x = 0; x < 32; ++x)
            if (At(x, 0)[0] > 8 && At(x, 0)[0] < 247) ++between;
        if (filtered)
            EXPECT_GT(between, 4) << "a smoothed ramp between the two pixels";
        else
            EXPECT_EQ(between, 0) << "only the two colours themselves";
    }
}

// Only the part of a cell that is not wholly transparent reaches the
// renderer when that changes nothing. Against the same picture with two
// nearly invisible black corner pixels in each cell (so that its whole cell
// is drawn), on black: the same picture, pixel for pixel, at any scale,
// position (whole, part, half a pixel, at the screen's edges), smoothing and blend.
TEST_P(SdlDrawTest, TheTransparentRimOfACellChangesNoPixel) {
    // Two 16 x 12 cells side by side; a blob of colours and part alphas in
    // each, away from the cell's edges.
    const auto blob = [](int x, int y) -> Rgba {
        const int cx = x % 16;
        // In each 16 x 12 cell the blob fills columns 5 to 11 and rows 3 to 8, with a clear rim
        // all round. Alpha is 120 on every third diagonal and 255 elsewhere, so Mask drops some of
        // its pixels and keeps others. The red of column 11 is 280, which the cast turns into 24.
        if (cx < 5 || cx > 11 || y < 3 || y > 8) return {0, 0, 0, 0};
        return {static_cast<std::uint8_t>(40 * (cx - 4)), static_cast<std::uint8_t>(30 * y),
                static_cast<std::uint8_t>(x < 16 ? 200 : 60), static_cast<std::uint8_t>((cx + y) % 3 == 0 ? 120 : 255)};
    };
    const auto corners = [&](int x, int y) -> Rgba {
        const int cx = x % 16;
        // Alpha 1 is enough to stretch the box of visible pixels from one corner of the cell to
        // the other, while black that faint over a black screen changes nothing to be seen.
        if ((cx == 0 && y == 0) || (cx == 15 && y == 11)) return {0, 0, 0, 1};
        return blob(x, y);
    };
    for (const bool filtered : {false, true}) {
        Picture& trimmed = MakePicture(32, 12, 16, 12, 2, blob, filtered);
        Picture& whole = MakePicture(32, 12, 16, 12, 2, corners, filtered);
        for (const Blend blend : {Blend::Alpha, Blend::Add, Blend::Mask})
            for (const float s : {1.0f, 0.5f, 1.5f, 3.0f})
                for (const auto& [x, y] : {std::pair{40.0f, 30.0f}, {-9.0f, 100.0f}, {310.0f, 228.0f},
                                           {40.25f, 30.75f}, {-5.5f, 100.5f}}) {
                    std::vector<std::uint8_t> want;
                    // The whole picture goes first, because its screen becomes `want`. When the
                    // loop ends `screen` holds the trimmed one, and that is what Lit and the
                    // comparison below use.
                    for (Picture* p : {&whole, &trimmed}) {
                        pf->Clear();
                        pf->SetBlend(blend);
                        pf->SetScale(s, s);
                        pf->DrawImage(*p, 0, x, y);
                        pf->DrawImage(*p, 1, x + 60.0f, y);
                        pf->SetScale(1.0f, 1.0f);
                        Read();
                        if (p == &whole) want = screen;
                    }
                    // Two empty screens would also be equal, so something must be lit wherever the
                    // blob can show. It starts 5 columns into the cell: at x = 310 and scale 1.5
                    // that is 317.5, still on the screen; at scale 3 it is 325, and the check is
                    // left out.
                    if (x + 5.0f * s < 320.0f) {
                        EXPECT_FALSE(Lit().empty());
                    }
                    EXPECT_TRUE(screen == want) << "filtered " << filtered << " blend " << static_cast<int>(blend)
                                                << " scale " << s << " at " << x << "," << y;
                }
    }
    // The boxes themselves: the blob's, one pixel wider when smoothed (but
    // never past the cell), none for an empty frame; cells counted from the
    // picture's first cell.
    Picture& edge = MakePicture(8, 8, 4, 4, 3, [](int x, int y) -> Rgba {
        if (x == 1 && y == 0) return {9, 9, 9, 40};                  // cell 0
        if (x >= 5 && x <= 6 && y >= 1 && y <= 3) return {1, 2, 3, 255};  // cell 1
        return {0, 0, 0, 0};                                          // cells 2 and 3: nothing
    });
    const auto box = [](const ShownFrame& s) { return std::array<int, 4>{s.part.x, s.part.y, s.part.w, s.part.h}; };
    auto parts = ShownFrames(edge);
    ASSERT_EQ(parts.size(), 3u);
    // Alpha 40 would not be drawn under Mask, yet it counts here, since the box must serve every
    // blend. Cell 1 starts at x = 4, so its columns 5 and 6 become 1 and 2 within the cell.
    EXPECT_EQ(box(parts[0]), (std::array<int, 4>{1, 0, 1, 1}));
    EXPECT_EQ(box(parts[1]), (std::array<int, 4>{1, 1, 2, 3}));
    EXPECT_EQ(box(parts[2]), (std::array<int, 4>{0, 0, 0, 0}));
    edge.filtered = true;
    parts = ShownFrames(edge);
    // Smoothing carries a colour one pixel further, so the box grows by one on each side and stops
    // at the cell: pixel (1, 0) becomes columns 0 to 2 and rows 0 to 1. The second box reaches all
    // four edges of its cell.
    EXPECT_EQ(box(parts[0]), (std::array<int, 4>{0, 0, 3, 2}));
    EXPECT_EQ(box(parts[1]), (std::array<int, 4>{0, 0, 4, 4}));
    edge.filtered = false;
    // Frame 0 is now cell 1 and frame 2 is cell 3, the empty one at the lower right that was no
    // frame before.
    edge.firstCell = 1;
    parts = ShownFrames(edge);
    EXPECT_EQ(box(parts[0]), (std::array<int, 4>{1, 1, 2, 3}));
    EXPECT_EQ(box(parts[2]), (std::array<int, 4>{0, 0, 0, 0}));
    // Wholly opaque frames (drawn without blending at full alpha): every
    // pixel at 255, and never for a smoothed picture.
    Picture& tiles = MakePicture(4, 2, 2, 2, 2, [](int x, int y) {
        return Rgba{1, 2, 3, static_cast<std::uint8_t>(x == 3 && y == 1 ? 254 : 255)};
    });
    const auto opaque = [](const Picture& p) {
        std::vector<bool> out;
        for (const ShownFrame& s : ShownFrames(p)) out.push_back(s.opaque);
        return out;
    };
    // One pixel at 254, the last of the second cell, is enough to make that frame not opaque.
    EXPECT_EQ(opaque(tiles), (std::vector<bool>{true, false}));
    tiles.filtered = true;
    EXPECT_EQ(opaque(tiles), (std::vector<bool>{false, false}));

    // A frame with nothing to show draws nothing.
    Picture& empty = MakePicture(8, 8, 8, 8, 1, [](int, int) { return Rgba{255, 255, 255, 0}; });
    pf->Clear();
    pf->SetBlend(Blend::Add);
    // The transparent pixels are white underneath, so adding their colour without regard to alpha
    // would light the whole cell.
    pf->DrawImage(empty, 0, 10.0f, 10.0f);
    Read();
    EXPECT_TRUE(Lit().empty());
}

TEST_P(SdlDrawTest, FramesAreCutLeftToRightAndOutOfRangeFramesDrawNothing) {
    // Three 2 x 2 cells in a 4 x 4 picture: two in the first row, one below.
    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {90, 90, 90, 255}};
    Picture& p = MakePicture(4, 4, 2, 2, 3, [&](int x, int y) { return colours[(y / 2) * 2 + x / 2]; });
    for (int f = 0; f < 3; ++f) {
        pf->Clear();
        pf->DrawImage(p, f, 30.0f, 30.0f);
        Read();
        ExpectNear(At(31, 31), {colours[f][0], colours[f][1], colours[f][2]}, 0, "frame " + std::to_string(f));
        EXPECT_EQ(Lit().size(), 4u) << "frame " << f;
    }
    pf->Clear();
    // The picture does have a fourth cell, a grey one, but only three frames. Its pixels must not
    // show, so the limit is the frame count and not the room in the picture.
    pf->DrawImage(p, 3, 30.0f, 30.0f);
    pf->DrawImage(p, -1, 30.0f, 30.0f);
    Read();
    EXPECT_TRUE(Lit().empty());
}

TEST_P(SdlDrawTest, RectanglesAndLinesCoverExactlyTheirPixels) {
    using Pixels = std::set<std::pair<int, int>>;
    // Both ends are included, as with lines: DrawLine from 10 to 20 lights 11 pixels. A rectangle
    // is given by its size instead, so one 5 wide from 10 ends at 14.
    auto span = [](int x0, int y0, int x1, int y1) {
        Pixels s;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) s.insert({x, y});
        return s;
    };
    const struct {
        const char* name;
        std::function<void(SdlPlatform&)> draw;
        Pixels want;
    } cases[] = {
        {"rectangle", [](SdlPlatform& p) { p.FillRect(10, 20, 5, 3); }, span(10, 20, 14, 22)},
        {"horizontal line, both ends", [](SdlPlatform& p) { p.DrawLine(10, 50, 20, 50); }, span(10, 50, 20, 50)},
        {"line drawn backwards", [](SdlPlatform& p) { p.DrawLine(20, 50, 10, 50); }, span(10, 50, 20, 50)},
        {"vertical line, both ends", [](SdlPlatform& p) { p.DrawLine(30, 60, 30, 70); }, span(30, 60, 30, 70)},
        {"full-width line", [](SdlPlatform& p) { p.DrawLine(0, 239, 319, 239); }, span(0, 239, 319, 239)},
        {"diagonal", [](SdlPlatform& p) { p.DrawLine(40, 40, 45, 45); },
         Pixels{{40, 40}, {41, 41}, {42, 42}, {43, 43}, {44, 44}, {45, 45}}},
    };
    for (const auto& c : cases) {
        pf->Clear();
        pf->SetColour(0, 255, 0);
        c.draw(*pf);
        Read();
        EXPECT_EQ(Lit(), c.want) << c.name;
        if (!c.want.empty()) ExpectNear(At(c.want.begin()->first, c.want.begin()->second), {0, 255, 0}, 0, c.name);
    }
}

// Lines handed over together look exactly as when drawn one by one, over a
// picture of many colours: whole rows of one width (drawn at once), and every
// batch that is not (drawn line by line).
TEST_P(SdlDrawTest, LinesDrawnTogetherLookAsDrawnOneByOne) {
    Picture& ground = MakePicture(320, 240, 320, 240, 1, [](int x, int y) -> Rgba {
        return {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3 + x), static_cast<std::uint8_t>(200 - y / 2), 255};
    });
    std::vector<Line> scanlines;
    // Rows 0, 2, 4 up to 238, each ending at x = 320, one past the last column.
    for (int i = 0; i < 120; ++i) scanlines.push_back({0.0f, 2.0f * i, 320.0f, 2.0f * i});
    // A row given twice must be blended twice: under black at one half a channel of 200 goes to
    // 100 and then 50, while dropping the repeat would leave 100. Rows with their ends swapped,
    // beyond the edges or between two pixels must also match what DrawLine makes of them.
    const struct {
        const char* name;
        std::vector<Line> lines;
        Blend blend;
        Rgb colour;
        float alpha;
    } cases[] = {
        {"scanlines", scanlines, Blend::Alpha, {0, 0, 0}, 0.1f},
        {"scanlines, darker", scanlines, Blend::Alpha, {0, 0, 0}, 0.3f},
        {"short rows, ends swapped, added", {{10, 5, 200, 5}, {200, 6, 10, 6}, {10, 100, 200, 100}, {200, 239, 10, 239}},
         Blend::Add, {200, 40, 90}, 0.5f},
        {"rows past the screen's sides", {{-30, 7, 400, 7}, {-30, 9, 400, 9}}, Blend::Alpha, {255, 255, 0}, 0.6f},
        {"a row twice", {{0, 8, 320, 8}, {0, 8, 320, 8}}, Blend::Alpha, {0, 0, 0}, 0.5f},
        {"rows of two widths", {{0, 8, 320, 8}, {0, 10, 100, 10}}, Blend::Alpha, {0, 0, 0}, 0.5f},
        {"a diagonal among rows", {{0, 8, 320, 8}, {0, 20, 100, 60}}, Blend::Alpha, {255, 0, 0}, 0.5f},
        {"a column", {{0, 8, 320, 8}, {30, 0, 30, 239}}, Blend::Alpha, {255, 0, 0}, 0.5f},
        {"rows off the screen", {{0, 8, 320, 8}, {0, -1, 320, -1}, {0, 240, 320, 240}}, Blend::Alpha, {0, 0, 255}, 0.5f},
        {"rows between pixels", {{0, 8.5f, 320, 8.5f}, {0, 10.5f, 320, 10.5f}}, Blend::Alpha, {0, 0, 0}, 0.5f},
        {"opaque", {{0, 8, 320, 8}, {0, 10, 320, 10}}, Blend::Mask, {0, 255, 0}, 1.0f},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> together;
        // The batch is drawn first and kept in `together`. The second pass lays down the same
        // ground, checks that it differs from the batch's result, so that lines which draw nothing
        // cannot pass, and then draws line by line.
        for (const bool atOnce : {true, false}) {
            pf->SetBlend(Blend::Alpha);
            pf->SetAlpha(1.0f);
            pf->SetColour(255, 255, 255);
            pf->DrawImage(ground, 0, 0.0f, 0.0f);
            if (!atOnce) {
                Read();
                EXPECT_TRUE(screen != together) << c.name << ": the lines changed nothing";
            }
            pf->SetBlend(c.blend);
            pf->SetColour(c.colour[0], c.colour[1], c.colour[2]);
            pf->SetAlpha(c.alpha);
            if (atOnce)
                pf->DrawLines(c.lines);
            else
                for (const Line& l : c.lines) pf->DrawLine(l.x1, l.y1, l.x2, l.y2);
            Read();
            if (atOnce) together = screen;
        }
        EXPECT_TRUE(screen == together) << c.name;
    }
    pf->SetColour(255, 255, 255);
    pf->SetAlpha(1.0f);
}

TEST_P(SdlDrawTest, TextUsesTheBuiltInFontCellByCell) {
    int fw = 0, fh = 0;
    std::vector<std::uint8_t> font;
    const auto blob = FindBlob("font8x16.png");
    ASSERT_TRUE(DecodePng(blob.data(), blob.size(), fw, fh, font));
    ASSERT_EQ(std::make_pair(fw, fh), std::make_pair(128, 96));
    auto glyphLit = [&](int c, int x, int y) {
        // The font picture has 16 cells of 8 x 16 a row, beginning with character 32. 'A' is 65,
        // so 33 cells in: column 1, row 2, at (8, 32). Character 127 is 95 cells in, at (120, 80),
        // the last cell of the 128 x 96 picture.
        const int gx = ((c - 32) % 16) * 8 + x, gy = ((c - 32) / 16) * 16 + y;
        return font[static_cast<std::size_t>((gy * fw + gx) * 4 + 3)] >= 128;
    };

    const struct {
        Blend blend;
        Rgb colour;
    } cases[] = {{Blend::Mask, {255, 255, 255}}, {Blend::Alpha, {255, 150, 50}}};
    const std::string text = "Az 9~\x7f";  // 127: the last cell
    for (const auto& c : cases) {
        pf->Clear();
        pf->SetBlend(c.blend);
        pf->SetColour(c.colour[0], c.colour[1], c.colour[2]);
        pf->DrawText(text, 21.0f, 33.0f);
        Read();
        std::set<std::pair<int, int>> want;
        for (std::size_t i = 0; i < text.size(); ++i)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x)
                    if (glyphLit(static_cast<unsigned char>(text[i]), x, y)) {
                        const int sx = 21 + 8 * static_cast<int>(i) + x, sy = 33 + y;
                        want.insert({sx, sy});
                        // With tolerance 0 under Alpha as well, the glyph pixels must be wholly on
                        // or wholly off: a half-transparent one would show a dimmed colour here or
                        // an extra pixel in Lit.
                        ExpectNear(At(sx, sy), c.colour, 0, "text");
                    }
        EXPECT_GT(want.size(), 40u);
        EXPECT_EQ(Lit(), want);
    }
}

TEST_P(SdlDrawTest, TheDrawingOutlivesTheFlip) {
    pf->SetColour(0, 0, 255);
    pf->FillRect(0, 0, 8, 8);
    // SDL does not promise what its back buffer holds after presenting, so the platform has to
    // keep the picture itself for a game that draws only what has changed.
    pf->Flip();
    Read();
    ExpectNear(At(3, 3), {0, 0, 255}, 0, "after the flip");
    EXPECT_EQ(Lit().size(), 64u);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlDrawTest, BothRenderers(), RendererParamName);

}  // namespace
}  // namespace zavok
