// The choice of renderer (the option, the names of OpenGL that run on the
// processor, the question asked in a child process) and the drawing on the
// processor that both renderers share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sdl/options.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/soft_draw.h"

namespace zavok {
namespace {

// Both spellings, --renderer=NAME and --renderer NAME, must parse alike. The last one given wins,
// so opengl followed by auto ends as auto. Names are matched in exact case, an absent or empty
// name is refused, and --verbose takes no value.
TEST(RendererChoiceTest, TheOptionNamesTheRenderer) {
    const struct {
        std::vector<const char*> args;
        bool ok;
        RendererChoice renderer;
        bool verbose;
    } cases[] = {
        {{"zavok"}, true, RendererChoice::Auto, false},
        {{"zavok", "--renderer=software"}, true, RendererChoice::Software, false},
        {{"zavok", "--renderer", "opengl", "--verbose"}, true, RendererChoice::OpenGL, true},
        {{"zavok", "--renderer=opengl", "--renderer=auto"}, true, RendererChoice::Auto, false},
        {{"zavok", "--renderer"}, false, RendererChoice::Auto, false},
        {{"zavok", "--renderer=OpenGL"}, false, RendererChoice::Auto, false},
        {{"zavok", "--renderer="}, false, RendererChoice::Auto, false},
        {{"zavok", "--verbose=yes"}, false, RendererChoice::Auto, false},
    };
    for (const auto& c : cases) {
        // A fresh SdlOptions for each row, so the row with no arguments checks the defaults: Auto
        // and not verbose.
        SdlOptions o;
        std::string error;
        const bool ok = ParseSdlOptions(static_cast<int>(c.args.size()), c.args.data(), o, error);
        const std::string line = c.args.size() > 1 ? c.args[1] : "(none)";
        ASSERT_EQ(ok, c.ok) << line << ": " << error;
        // After a refusal only the return value counts. The renderer and verbose columns of the
        // failing rows are fillers and are never compared.
        if (!ok) continue;
        EXPECT_EQ(o.renderer, c.renderer) << line;
        EXPECT_EQ(o.verbose, c.verbose) << line;
    }
    SdlOptions o;
    std::string error;
    // The message has to list the accepted names and quote the rejected one, so a change to its
    // wording must be made here too.
    const char* bad[] = {"zavok", "--renderer=vulkan"};
    EXPECT_FALSE(ParseSdlOptions(2, bad, o, error));
    EXPECT_NE(error.find("auto, opengl or software, not 'vulkan'"), std::string::npos) << error;
    for (const char* part : {"--renderer NAME", "--verbose"})
        EXPECT_NE(UsageText("zavok").find(part), std::string::npos) << part;
}

// The match ignores case (llvmpipe and LLVMPIPE both count), but the bare word LLVM must not be
// enough: the Radeon driver's name mentions LLVM 15.0.6 and is still a graphics chip.
TEST(RendererChoiceTest, OpenGlOnTheProcessorIsToldByItsName) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
        {"NOOP", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSoftwareRasteriser(c.name), c.software) << c.name;

    // The three answers a probe can bring: OpenGL on a chip, OpenGL on the processor, and no
    // OpenGL with the error that says why. Auto picks the software renderer for the last two.
    GlProbeResult gpu{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""};
    GlProbeResult cpu{true, "llvmpipe (LLVM 15.0.6, 256 bits)", ""};
    GlProbeResult none{false, "", "no available video device"};
    EXPECT_FALSE(DecideRenderer(RendererChoice::Auto, gpu).software);
    EXPECT_TRUE(DecideRenderer(RendererChoice::Auto, cpu).software);
    EXPECT_TRUE(DecideRenderer(RendererChoice::Auto, none).software);
    // The reason carries the probe's own words on, the OpenGL name in one case and the error text
    // in the other.
    EXPECT_NE(DecideRenderer(RendererChoice::Auto, cpu).reason.find("llvmpipe"), std::string::npos);
    EXPECT_NE(DecideRenderer(RendererChoice::Auto, none).reason.find("no available video device"), std::string::npos);
    // Asked for, the answer is not read at all.
    EXPECT_FALSE(DecideRenderer(RendererChoice::OpenGL, cpu).software);
    EXPECT_TRUE(DecideRenderer(RendererChoice::Software, gpu).software);
}

// The child process answers with this machine's OpenGL (the offscreen video
// driver has one), and without a video driver that can make OpenGL it says
// why; a probe never started answers that it was not asked.
TEST(RendererChoiceTest, TheChildProcessNamesTheOpenGlOrWhyThereIsNone) {
    // Start launches the question and Finish collects the answer; after Finish the probe no longer
    // counts as started.
    GlProbe probe;
    probe.Start();
    ASSERT_TRUE(probe.Started());
    const GlProbeResult here = probe.Finish();
    EXPECT_FALSE(probe.Started());
    EXPECT_TRUE(here.haveGl) << here.error;
    EXPECT_FALSE(here.renderer.empty());

    const char* was = std::getenv("SDL_VIDEODRIVER");
    // Copied before setenv, which may change or free the text getenv points at. Afterwards the
    // pointer serves only to tell whether the variable was set at all.
    const std::string old = was ? was : "";
    // Set before Start, so that the child process begins with this driver in its environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    GlProbe without;
    without.Start();
    const GlProbeResult none = without.Finish();
    // Put back as it was, unset included, because later tests in the same process read the same
    // environment.
    if (was) setenv("SDL_VIDEODRIVER", old.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(none.haveGl);
    EXPECT_FALSE(none.error.empty());

    GlProbe never;
    EXPECT_FALSE(never.Finish().haveGl);
}

// All 65536 pairs are tried. An exact half cannot occur, as 255 is odd, so rounding to the nearest
// has one answer: 128 x 128 / 255 = 64.25 gives 64.
TEST(SoftDrawTest, BytesMultiplyRoundedToTheNearest) {
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ(MulByte(a, b), static_cast<unsigned>(std::lround(a * b / 255.0))) << a << " x " << b;
}

// The rule is the edge minus a half, rounded up: 10.5 gives 10, 10.75 gives 11, -2.5 gives -3.
// Halves go down on both sides of zero, unlike std::lround, which would turn 10.5 into 11. Edges
// too large for an int stop at its limits.
TEST(SoftDrawTest, EdgesLandOnThePixelWhoseCentreTheyReach) {
    const struct {
        float edge;
        int pixel;
    } cases[] = {{10.0f, 10}, {10.25f, 10}, {10.5f, 10}, {10.75f, 11}, {-0.5f, -1}, {-0.25f, 0},
                 {-2.5f, -3}, {-2.75f, -3}, {319.5f, 319}, {1e12f, 2147483647}, {-1e12f, -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(SnapToPixel(c.edge), c.pixel) << c.edge;
    // NaN compares false with any limit, so clamping by comparisons alone would not settle it; the
    // result must be 0.
    EXPECT_EQ(SnapToPixel(std::nanf("")), 0);
}

TEST(SoftDrawTest, WholeFactorsMakeBlocksOfEachPixel) {
    constexpr int kW = 9, kH = 2;  // wider than four pixels at a time, with some left over
    std::uint32_t src[kH * kW];
    // The top byte numbers the pixels from 0 to 17, so each is different, and none equals the 99
    // that fills the target.
    for (int i = 0; i < kH * kW; ++i) src[i] = 0x01000000u * static_cast<std::uint32_t>(i) + 0x123456u;
    for (const int k : {1, 2, 3, 4, 5}) {
        const int pitch = kW * k + 1;  // one more: the column beyond is left alone
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(pitch) * (kH * k), 99);
        ScaleUp(src, kW, kW, kH, k, dst.data(), pitch);
        for (int y = 0; y < kH * k; ++y) {
            // Integer division leads back to the source: with k = 3, target column 7 comes from
            // source column 2.
            for (int x = 0; x < kW * k; ++x)
                ASSERT_EQ(dst[static_cast<std::size_t>(y * pitch + x)], src[(y / k) * kW + x / k]) << k << ": " << x << "," << y;
            EXPECT_EQ(dst[static_cast<std::size_t>(y * pitch + kW * k)], 99u);
        }
    }
}

// Rows blended here come out as the chip blends them, channel by channel,
// rounded to the nearest; rows not marked and pixels outside the columns
// are left alone.
TEST(SoftDrawTest, RowsAreBlendedAsTheChipBlends) {
    constexpr int kW = 11, kH = 4;
    std::vector<std::uint32_t> before(kW * kH);
    // The remainder stays within 24 bits, so the top byte remains FF and the three colour channels
    // vary from pixel to pixel.
    for (int i = 0; i < kW * kH; ++i)
        before[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x051D37 + 0x0F3377) % 0xFFFFFF;
    const std::uint8_t lit[kH] = {1, 0, 1, 1};
    const struct {
        Blend blend;
        int r, g, b;
        float alpha;
    } cases[] = {{Blend::Alpha, 0, 0, 0, 0.1f}, {Blend::Alpha, 0, 0, 0, 0.3f}, {Blend::Alpha, 200, 40, 90, 0.5f},
                 {Blend::Add, 200, 40, 90, 0.5f}, {Blend::Add, 255, 255, 255, 1.0f}};
    for (const auto& c : cases) {
        std::vector<std::uint32_t> px = before;
        DrawState s;
        s.blend = c.blend;
        s.r = c.r;
        s.g = c.g;
        s.b = c.b;
        s.alpha = c.alpha;
        // The end column is exclusive: columns 1 to 9 are blended, while 0 and 10 must stay
        // untouched.
        BlendRows(PixelView{px.data(), kW, kW, kH}, lit, 1, 10, s);
        // The expected values use the same alpha byte as the blending, so the rounding of alpha
        // itself adds no error to the comparison.
        const unsigned a = AlphaByte(c.alpha);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t was = before[static_cast<std::size_t>(y * kW + x)];
                const std::uint32_t got = px[static_cast<std::size_t>(y * kW + x)];
                if (!lit[y] || x < 1 || x >= 10) {
                    ASSERT_EQ(got, was) << x << "," << y;
                    continue;
                }
                const int colour[3] = {c.r, c.g, c.b};
                for (int ch = 0; ch < 3; ++ch) {
                    const unsigned d = (was >> (16 - 8 * ch)) & 255, src = colour[ch] * a;
                    // With colour 200, a = 128 and d = 100, Alpha gives (25600 + 12700) / 255 =
                    // 150.2 and Add gives 100 + 100.4 = 200.4. Only Add can pass 255, hence the
                    // clamp in the check below.
                    const double want = c.blend == Blend::Add ? d + src / 255.0 : (src + d * (255.0 - a)) / 255.0;
                    // Each term rounded on its own: within one of the exact mix.
                    EXPECT_NEAR(static_cast<double>((got >> (16 - 8 * ch)) & 255), std::min(want, 255.0), 1.0)
                        << "blend " << static_cast<int>(c.blend) << " channel " << ch << " at " << x << "," << y;
                }
            }
    }
}

// Each pixel of a scaled cell takes the cell's pixel under its centre; cells
// stay cells (two frames side by side); sizes that are not whole pixels give
// no picture.
TEST(SoftDrawTest, ScaledCellsTakeThePixelUnderEachCentre) {
    Picture p;
    p.width = 16;
    p.height = 4;
    p.cellW = 8;
    p.cellH = 4;
    p.frames = 2;
    p.rgba.resize(16 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            // Red holds the source column and green the source row, so a scaled pixel tells where
            // it was taken from. Red 8 to 15 belongs to the second cell.
            std::uint8_t* px = &p.rgba[static_cast<std::size_t>(y * 16 + x) * 4];
            px[0] = static_cast<std::uint8_t>(x);
            px[1] = static_cast<std::uint8_t>(y);
            px[3] = 255;
        }
    // Within a cell, target pixel x takes source pixel (x + 0.5) / scale, rounded down. At 0.75 a
    // cell of 8 becomes 6 wide: 0.67, 2, 3.33, 4.67, 6 and 7.33 give columns 0, 2, 3, 4, 6, 7, and
    // the second cell repeats them 8 further on.
    const struct {
        float sx, sy;
        std::vector<int> columns;  // of the first cell, then the second
        std::vector<int> rows;
    } cases[] = {
        {0.5f, 0.5f, {1, 3, 5, 7, 9, 11, 13, 15}, {1, 3}},
        {0.75f, 1.0f, {0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15}, {0, 1, 2, 3}},
        {2.0f, 0.25f, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                       15, 15},
         {2}},
    };
    for (const auto& c : cases) {
        const Picture q = ScaledCells(p, c.sx, c.sy);
        ASSERT_EQ(q.width, static_cast<int>(c.columns.size())) << c.sx;
        ASSERT_EQ(q.height, static_cast<int>(c.rows.size())) << c.sy;
        EXPECT_EQ(q.cellW * 2, q.width);
        EXPECT_EQ(q.frames, 2);
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x) {
                const std::uint8_t* px = &q.rgba[static_cast<std::size_t>(y * q.width + x) * 4];
                ASSERT_EQ(px[0], c.columns[static_cast<std::size_t>(x)]) << c.sx << " at " << x;
                ASSERT_EQ(px[1], c.rows[static_cast<std::size_t>(y)]) << c.sy << " at " << y;
            }
    }
    // Refusal shows as zero frames: 8 x 0.3 = 2.4 columns is not whole, a negative factor gives no
    // size, and 4 x 0.1 = 0.4 rows is less than one pixel.
    EXPECT_EQ(ScaledCells(p, 0.3f, 1.0f).frames, 0);
    EXPECT_EQ(ScaledCells(p, -1.0f, 1.0f).frames, 0);
    EXPECT_EQ(ScaledCells(p, 1.0f, 0.1f).frames, 0);
}

}  // namespace
}  // namespace zavok
