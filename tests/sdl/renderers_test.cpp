// The whole game drawn by both renderers: the golden replays played on the
// real SDL platform (offscreen video), with OpenGL and with SDL's software
// renderer, and the 320 x 240 pictures of the same frames compared.
//
// What may differ, and by how much (docs/performance.md says why):
// - rounding of blends: SDL's software blending divides by 255 rounding
//   down where the graphics chip rounds to the nearest, so a blended pixel
//   may be off by a few steps of 255, more where several blends lie on one
//   another (kRounding per channel; 4 seen at most, under the boss);
// - sampling of turned pictures: where a pixel's centre falls on the border
//   between two of the picture's pixels, the chip's own arithmetic picks
//   either; a few such pixels a frame (kSampledPixels; 2 seen at most) may
//   take the neighbouring pixel of the picture.
// Everything else, every pixel of every other frame, must be identical
// within the rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/game.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;

constexpr int kRounding = 4;         // per channel, a pixel blended several times over
constexpr int kSampledPixels = 6;    // a frame's pixels that may differ by more
constexpr std::int64_t kEvery = 97;  // frames between two compared ones, beside the chosen ones

// The SDL platform with the headless program's clock (one sixtieth of a
// second a frame), drawing only the frames asked for.
class SteppedPlatform : public SdlPlatform {
public:
    explicit SteppedPlatform(RendererChoice r) : SdlPlatform(Settings(r)) {}
    static SdlSettings Settings(RendererChoice r) {
        SdlSettings s;
        s.scale = 1;
        s.autopause = false;
        s.renderer = r;
        s.paced = false;
        return s;
    }
    bool drawing = true;
    std::uint64_t flips = 0;

    std::uint32_t Millis() override { return static_cast<std::uint32_t>(1000 + flips * 1000 / 60); }
    void Flip() override {
        ++flips;
        if (drawing) SdlPlatform::Flip();
    }
    void Clear() override {
        if (drawing) SdlPlatform::Clear();
    }
    void DrawImage(const Picture& p, int frame, float x, float y) override {
        if (drawing) SdlPlatform::DrawImage(p, frame, x, y);
    }
    void FillRect(float x, float y, float w, float h) override {
        if (drawing) SdlPlatform::FillRect(x, y, w, h);
    }
    void DrawLine(float x1, float y1, float x2, float y2) override {
        if (drawing) SdlPlatform::DrawLine(x1, y1, x2, y2);
    }
    void DrawLines(std::span<const Line> lines) override {
        if (drawing) SdlPlatform::DrawLines(lines);
    }
    void DrawText(std::string_view text, float x, float y) override {
        if (drawing) SdlPlatform::DrawText(text, x, y);
    }
};

// Moments worth a picture, each drawn at the first frame it holds (before
// that frame runs), beside every kEvery-th frame; at the first explosion
// also the paused display.
const std::vector<std::pair<const char*, std::function<bool(const Game&)>>>& Moments() {
    static const std::vector<std::pair<const char*, std::function<bool(const Game&)>>> m = {
        {"title", [](const Game& g) { return g.flow.screen == Screen::Title; }},
        {"options", [](const Game& g) { return g.flow.screen == Screen::Options; }},
        {"intro", [](const Game& g) { return g.flow.screen == Screen::Intro; }},
        {"level", [](const Game& g) { return g.flow.screen == Screen::Level; }},
        {"explosion", [](const Game& g) { return !g.lists.explosionList.Empty(); }},
        {"fruit", [](const Game& g) { return !g.lists.fruitList.Empty(); }},
        {"item", [](const Game& g) { return !g.lists.itemList.Empty(); }},
        {"enemy bullet", [](const Game& g) { return !g.lists.enemyBulletList.Empty(); }},
        {"triple flames", [](const Game& g) { return g.dragon.weapon == WeaponTriple && !g.lists.playerShotList.Empty(); }},
        {"stream sparks", [](const Game& g) { return g.dragon.weapon == WeaponStream && !g.lists.playerShotList.Empty(); }},
        {"red sky", [](const Game& g) { return g.flow.screen == Screen::Level && g.run.levelFrame >= 7300; }},
        {"boss fading in", [](const Game& g) { return g.flow.screen == Screen::Level && g.run.levelFrame >= 7520; }},
        {"death spin", [](const Game& g) { return g.dragon.angle != 0.0f; }},
        {"game over", [](const Game& g) { return g.flow.screen == Screen::GameOver; }},
        {"credits", [](const Game& g) { return g.flow.screen == Screen::Credits; }},
    };
    return m;
}

struct Shot {
    std::string why;
    std::vector<std::uint8_t> rgba;
};

// Plays a script through the game on one renderer, in a fresh working
// folder; the pictures by frame.
std::map<std::int64_t, Shot> Play(const InputScript& script, std::int64_t every, RendererChoice r, std::string& error) {
    std::map<std::int64_t, Shot> shots;
    const fs::path old = fs::current_path();
    std::string dir = (fs::temp_directory_path() / "zavok-renderers-XXXXXX").string();
    if (!mkdtemp(dir.data())) return shots;
    fs::current_path(dir);
    {
        SteppedPlatform pf(r);
        if (!pf.Init()) {
            error = pf.Error();
        } else {
            Game game(pf, GameOptions{0, script.seed.value_or(1)});
            ReplayPlayer player(script);
            std::vector<bool> seen(Moments().size(), false);
            bool goesOn = game.Startup(game.pf.Millis());
            if (!goesOn) error = "no start-up: " + pf.Error();
            for (std::int64_t frame = 1; goesOn && frame <= script.lastFrame; ++frame) {
                pf.PumpEvents();
                const InputState in = player.NextFrame(pf.TakeInput());
                std::string why = frame % every == 0 ? "every " + std::to_string(every) + " frames" : "";
                for (std::size_t i = 0; i < Moments().size(); ++i)
                    if (!seen[i] && Moments()[i].second(game)) {
                        seen[i] = true;
                        why += std::string(why.empty() ? "" : ", ") + Moments()[i].first;
                    }
                pf.drawing = !why.empty();
                goesOn = game.Step(in);
                if (pf.drawing) {
                    Shot& s = shots[frame];
                    s.why = why;
                    if (!pf.ReadScreen(s.rgba)) error = "cannot read the picture";
                    // The paused display over the first explosion (kept
                    // under the frame's number made negative); going on
                    // puts the game's own picture back.
                    if (why.find("explosion") != std::string::npos) {
                        pf.SetPaused(true);
                        pf.ShowPaused();
                        Shot& p = shots[-frame];
                        p.why = "paused over " + why;
                        if (!pf.ReadScreen(p.rgba)) error = "cannot read the paused picture";
                        if (p.rgba == s.rgba) error = "nothing shows that the game is paused";
                        pf.SetPaused(false);
                    }
                }
                std::string outOfStep;
                if (!player.AfterFrame(game, outOfStep)) {
                    error = outOfStep;
                    break;
                }
            }
        }
    }
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return shots;
}

InputScript Script(const std::string& text) {
    InputScript s;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, s, error)) << error;
    return s;
}

InputScript ReplayFile(const char* name) {
    std::ifstream f(std::string(ZAVOK_SOURCE_DIR) + "/tests/replays/" + name);
    std::stringstream text;
    text << f.rdbuf();
    InputScript s;
    std::string error;
    EXPECT_TRUE(ParseReplay(text.str(), s, error)) << name << ": " << error;
    return s;
}

struct Difference {
    int largest = 0;         // channel difference
    int pixels = 0;          // pixels that differ at all
    int beyondRounding = 0;  // pixels that differ by more than kRounding
};

Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int{a[i + c]} - int{b[i + c]}));
        d.largest = std::max(d.largest, most);
        d.pixels += most > 0;
        d.beyondRounding += most > kRounding;
    }
    return d;
}

// Both pictures and where they differ (white), kept for a look when they
// do not match.
std::string KeepPictures(const std::string& name, std::int64_t frame, const std::vector<std::uint8_t>& gl,
                         const std::vector<std::uint8_t>& sw) {
    const fs::path dir = fs::temp_directory_path() / "zavok-renderers-failed";
    fs::create_directories(dir);
    const std::string stem = (dir / (name + "-" + std::to_string(frame))).string();
    std::vector<std::uint8_t> diff(gl.size(), 255);
    for (std::size_t i = 0; i + 3 < gl.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            diff[i + c] = static_cast<std::uint8_t>(std::min(255, 40 * std::abs(int{gl[i + c]} - int{sw[i + c]})));
    WriteRgbaPng(stem + "-opengl.png", gl, 320, 240);
    WriteRgbaPng(stem + "-software.png", sw, 320, 240);
    WriteRgbaPng(stem + "-difference.png", diff, 320, 240);
    return stem + "-*.png";
}

// The number of paused displays among the pictures compared.
int ExpectTheSamePictures(const std::string& name, const InputScript& script, std::int64_t every = kEvery) {
    std::string glError, swError;
    const auto gl = Play(script, every, RendererChoice::OpenGL, glError);
    const auto sw = Play(script, every, RendererChoice::Software, swError);
    EXPECT_EQ(glError, "") << name << " on OpenGL";
    EXPECT_EQ(swError, "") << name << " on the software renderer";
    EXPECT_EQ(gl.size(), sw.size()) << name;
    EXPECT_GE(gl.size(), 3u) << name;
    if (!glError.empty() || !swError.empty() || gl.size() != sw.size()) return -1;
    int differing = 0, largest = 0, mostBeyond = 0;
    for (const auto& [frame, shot] : gl) {
        const auto other = sw.find(frame);
        if (other == sw.end()) {
            ADD_FAILURE() << name << " frame " << frame << " only on OpenGL";
            continue;
        }
        const Difference d = Compare(shot.rgba, other->second.rgba);
        differing += d.pixels;
        largest = std::max(largest, d.largest);
        mostBeyond = std::max(mostBeyond, d.beyondRounding);
        const bool same = d.beyondRounding <= kSampledPixels;
        EXPECT_TRUE(same) << name << " frame " << frame << " (" << shot.why << "): " << d.beyondRounding
                          << " pixels differ by more than " << kRounding << " (largest " << d.largest
                          << "); pictures in " << KeepPictures(name, frame, shot.rgba, other->second.rgba);
    }
    std::cout << name << ": " << gl.size() << " frames compared, " << differing << " pixels differ in all, the largest by "
              << largest << "; at most " << mostBeyond << " a frame by more than " << kRounding << "\n";
    return static_cast<int>(std::count_if(gl.begin(), gl.end(), [](const auto& s) { return s.first < 0; }));
}

// Each replay also shows the paused display once, over its first explosion.
TEST(RenderersTest, TheWonGameLooksTheSameOnBoth) { EXPECT_EQ(ExpectTheSamePictures("win", ReplayFile("win.txt")), 1); }
TEST(RenderersTest, TheLostGameLooksTheSameOnBoth) { EXPECT_EQ(ExpectTheSamePictures("lose", ReplayFile("lose.txt")), 1); }
TEST(RenderersTest, TheWeaponsGameLooksTheSameOnBoth) {
    EXPECT_EQ(ExpectTheSamePictures("weapons", ReplayFile("weapons.txt")), 1);
}

// The one screen no replay visits: OPTIONS from the title, both choices,
// and back.
TEST(RenderersTest, TheOptionsScreenLooksTheSameOnBoth) {
    ExpectTheSamePictures("options", Script("2 tap down\n4 tap enter\n8 tap down\n12 tap enter\n16 tap down\n20 tap up\n"
                                            "30 quit\n"),
                          3);
}

}  // namespace
}  // namespace zavok
