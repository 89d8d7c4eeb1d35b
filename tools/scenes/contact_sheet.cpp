// A review sheet: every picture of an assets folder at 4x on sky blue, each
// under its file name, packed in shelves; the explosion also as the game
// shows it, added onto the day sky and onto the red sky.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "scenes.h"

namespace scenes {

namespace {

void Label(gen::Image& sheet, const gen::Image& font, int x, int y, const std::string& text, int scale) {
    if (font.w != 128 || font.h != 96) return;
    for (char ch : text) {
        int c = static_cast<unsigned char>(ch);
        if (c < 32 || c > 127) c = '?';
        int gx = ((c - 32) % 16) * 8, gy = ((c - 32) / 16) * 16;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 8; ++i)
                if (font.At(gx + i, gy + j)[3] >= 128)
                    for (int v = 0; v < scale; ++v)
                        for (int u = 0; u < scale; ++u) Put(sheet, x + i * scale + u, y + j * scale + v, Rgb{16, 24, 60});
        x += 8 * scale;
    }
}

// The explosion strip as the game shows it: added onto a band of the sky
// (rows 92 to 123, where enemies are shot down), under the sky's tint; pure
// black is masked when the game loads the strip, and adds nothing anyway.
gen::Image ExplosionOnSky(const gen::Image& explosion, const gen::Image& sky, Rgb tint) {
    gen::Image out(explosion.w, explosion.h);
    for (int y = 0; y < explosion.h; ++y)
        for (int x = 0; x < explosion.w; ++x) {
            const std::uint8_t* s = explosion.At(x, y);
            const std::uint8_t* b = sky.At(x % sky.w, 92 + y);
            std::uint8_t* d = out.At(x, y);
            const int add[3] = {s[0] * s[3] / 255, s[1] * s[3] / 255, s[2] * s[3] / 255};
            const int tints[3] = {tint.r, tint.g, tint.b};
            for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(std::min(255, b[k] * tints[k] / 255 + add[k]));
            d[3] = 255;
        }
    return out;
}

struct Item {
    std::string name;
    gen::Image img;
    int x = 0, y = 0;
};

// Every PNG of the folder by name, then the explosion added onto both skies.
bool LoadPictures(const std::string& assetsDir, std::vector<Item>& out) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(assetsDir, ec))
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    if (ec) return false;
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        Item it;
        it.name = n;
        if (ReadPng(assetsDir + "/" + n, it.img)) out.push_back(std::move(it));
    }
    gen::Image explosion, sky;
    if (ReadPng(assetsDir + "/Explosion.png", explosion) && ReadPng(assetsDir + "/Sky7.png", sky) && sky.h >= 124) {
        out.push_back({"Explosion.png added on the day sky", ExplosionOnSky(explosion, sky, Rgb{255, 255, 255})});
        out.push_back({"Explosion.png added on the red sky", ExplosionOnSky(explosion, sky, Rgb{255, 0, 0})});
    }
    return true;
}

constexpr int kScale = 4, kPad = 16, kLabelH = 36, kMaxW = 2 * 320 * kScale + 3 * kPad;

// Shelves left to right, top to bottom; the sheet's size.
void Place(std::vector<Item>& items, int& width, int& height) {
    int x = kPad, y = kPad, shelfH = 0;
    width = 0;
    for (auto& it : items) {
        const int w = std::max(it.img.w * kScale, static_cast<int>(it.name.size()) * 16);
        const int h = it.img.h * kScale + kLabelH;
        if (x + w + kPad > kMaxW && x > kPad) {
            x = kPad;
            y += shelfH + kPad;
            shelfH = 0;
        }
        it.x = x;
        it.y = y;
        x += w + kPad;
        width = std::max(width, x);
        shelfH = std::max(shelfH, h);
    }
    width = std::max(width, 64);
    height = y + shelfH + kPad;
}

void DrawItem(gen::Image& sheet, const gen::Image& font, const Item& it) {
    Label(sheet, font, it.x, it.y, it.name, 2);
    for (int j = 0; j < it.img.h; ++j)
        for (int i = 0; i < it.img.w; ++i) {
            const std::uint8_t* s = it.img.At(i, j);
            int a = s[3];
            for (int v = 0; v < kScale; ++v)
                for (int u = 0; u < kScale; ++u) {
                    std::uint8_t* d = sheet.At(it.x + i * kScale + u, it.y + kLabelH + j * kScale + v);
                    for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * a + d[k] * (255 - a)) / 255);
                }
        }
    // A thin frame shows each picture's extent.
    for (int i = -1; i <= it.img.w * kScale; ++i) {
        Put(sheet, it.x + i, it.y + kLabelH - 1, Rgb{40, 90, 160});
        Put(sheet, it.x + i, it.y + kLabelH + it.img.h * kScale, Rgb{40, 90, 160});
    }
    for (int j = -1; j <= it.img.h * kScale; ++j) {
        Put(sheet, it.x - 1, it.y + kLabelH + j, Rgb{40, 90, 160});
        Put(sheet, it.x + it.img.w * kScale, it.y + kLabelH + j, Rgb{40, 90, 160});
    }
}

}  // namespace

int ContactSheet(const std::string& assetsDir, const std::string& outPng) {
    std::vector<Item> items;
    if (!LoadPictures(assetsDir, items)) {
        std::fprintf(stderr, "gen-scenes: cannot list %s\n", assetsDir.c_str());
        return 1;
    }
    gen::Image font;
    ReadPng(assetsDir + "/font8x16.png", font);
    int width = 0, height = 0;
    Place(items, width, height);
    gen::Image sheet(width, height);
    for (int j = 0; j < sheet.h; ++j)
        for (int i = 0; i < sheet.w; ++i) Put(sheet, i, j, Rgb{90, 160, 232});
    for (const auto& it : items) DrawItem(sheet, font, it);
    if (!gen::WritePng(outPng, sheet)) {
        std::fprintf(stderr, "gen-scenes: cannot write %s\n", outPng.c_str());
        return 1;
    }
    return 0;
}

}  // namespace scenes
