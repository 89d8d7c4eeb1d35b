// gen-scenes --icons <assets dir> <out dir>
//   The program's icons for the desktop: the dragon (body with its wings, as
//   the game draws it) cut to its outline, scaled by whole steps with hard
//   pixel edges and centred on a transparent square with a small margin.
//   Writes zavok-16.png ... zavok-256.png.
#include <algorithm>
#include <cstdio>
#include <string>

#include "scenes.h"

namespace scenes {

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kCell = 24;  // the dragon's frame

// Nearest-neighbour scaling of `src` into a w x h block of `dst` at (dx, dy).
void ScaleNearest(gen::Image& dst, const gen::Image& src, int dx, int dy, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* s = src.At(x * src.w / w, y * src.h / h);
            std::copy(s, s + 4, dst.At(dx + x, dy + y));
        }
}

}  // namespace

int MakeIcons(const std::string& assetsDir, const std::string& outDir) {
    gen::Image body, wings;
    if (!ReadPng(assetsDir + "/DragonStrip.png", body) || !ReadPng(assetsDir + "/Wings_Red_Strip.png", wings) ||
        body.w < kCell || body.h < kCell || wings.w < kCell || wings.h < kCell) {
        std::fprintf(stderr, "gen-scenes: cannot read the dragon from %s\n", assetsDir.c_str());
        return 1;
    }
    // Frame 0 of each, the wings over the body; half-transparent pixels
    // are solid or gone, as the game draws them.
    gen::Image dragon(kCell, kCell);
    BlitScaled(dragon, body, 0, 0, kCell, kCell, 0, 0, 1);
    BlitScaled(dragon, wings, 0, 0, kCell, kCell, 0, 0, 1);

    int x0 = kCell, y0 = kCell, x1 = -1, y1 = -1;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            if (dragon.At(x, y)[3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) {
        std::fprintf(stderr, "gen-scenes: the dragon's frame is empty\n");
        return 1;
    }
    gen::Image cut(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w; ++x) std::copy(dragon.At(x0 + x, y0 + y), dragon.At(x0 + x, y0 + y) + 4, cut.At(x, y));

    bool ok = true;
    for (const int size : kSizes) {
        const int margin = std::max(1, size / 16);
        const int room = size - 2 * margin;
        const int longest = std::max(cut.w, cut.h);
        int w = 0, h = 0;
        if (room >= longest) {
            const int k = room / longest;  // whole steps: every pixel a square
            w = cut.w * k;
            h = cut.h * k;
        } else {  // the smallest icon: fewer pixels than the sprite
            w = std::max(1, cut.w * room / longest);
            h = std::max(1, cut.h * room / longest);
        }
        gen::Image icon(size, size);
        ScaleNearest(icon, cut, (size - w) / 2, (size - h) / 2, w, h);
        const std::string path = outDir + "/zavok-" + std::to_string(size) + ".png";
        if (!gen::WritePng(path, icon)) {
            std::fprintf(stderr, "gen-scenes: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

}  // namespace scenes
