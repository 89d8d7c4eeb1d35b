// Pictures: decoded once at start-up, cut into equal cells, each cell with a
// word-packed collision mask (alpha 128 or more is solid).
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zavok {

struct FrameMask {
    int w = 0, h = 0;
    int wordsPerRow = 0;
    std::vector<std::uint64_t> bits;  // row-major, bit i of word k = pixel 64k + i
    // Tight box of the solid pixels (empty mask: w == 0).
    int solidX0 = 0, solidY0 = 0, solidX1 = 0, solidY1 = 0;  // half-open
    bool Solid(int x, int y) const {
        return (bits[static_cast<std::size_t>(y * wordsPerRow + (x >> 6))] >> (x & 63)) & 1u;
    }
};

struct Picture {
    std::string name;
    int width = 0, height = 0;   // of the whole decoded image
    int cellW = 0, cellH = 0;
    int firstCell = 0, frames = 0;
    bool masked = false, filtered = false;
    std::vector<std::uint8_t> rgba;  // whole image, 8-bit RGBA, after masking
    std::vector<FrameMask> masks;    // one per frame
    int backendId = -1;              // the backend's own handle (texture)

    // Top-left pixel of frame f in the decoded image.
    int CellX(int f) const { return ((firstCell + f) % (width / cellW)) * cellW; }
    int CellY(int f) const { return ((firstCell + f) / (width / cellW)) * cellH; }
};

// Decode a PNG held in memory into 8-bit RGBA. False when it is not a PNG.
bool DecodePng(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<std::uint8_t>& rgba);

// Cut an image into cells and build the masks. Masking turns pure black
// pixels fully transparent before the masks are made.
void PreparePicture(Picture& p);

// Pixel-exact overlap of frame fa of a at (ax, ay) and frame fb of b at
// (bx, by): true when some screen pixel is solid in both.
bool Overlap(const Picture& a, int fa, int ax, int ay, const Picture& b, int fb, int bx, int by);

// The same test done the plain way, pixel by pixel over the overlap of the
// two cells: the reference the masks are checked and measured against.
bool OverlapByScan(const Picture& a, int fa, int ax, int ay, const Picture& b, int fb, int bx, int by);

// Float position to whole pixels, toward zero. Values beyond the 32-bit range
// (a flame that has flown right for a long time) saturate; NaN gives 0.
inline int TruncToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace zavok
