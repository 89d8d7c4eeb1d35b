// Pictures: decoded once at start-up, cut into equal cells, each cell with a
// word-packed collision mask (alpha 128 or more is solid).
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zavok {

struct FrameMask {
    // The solid box as the first, quick test reads it: left, top, width and
    // height in 64 bits. A frame with no solid pixel lies far off (beyond any
    // whole-pixel position), so it meets nothing.
    static constexpr std::int64_t kFarOff = std::int64_t{1} << 40;
    std::int64_t boxX = kFarOff, boxY = kFarOff, boxW = 0, boxH = 0;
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
// (bx, by): true when some screen pixel is solid in both. The solid boxes are
// compared first, inline and without branches: most pairs of a frame are far
// apart and cost only that.
// The rows of two frames whose solid boxes meet: true when a solid pixel of
// one lies on a solid pixel of the other.
bool OverlapRows(const FrameMask& ma, int ax, int ay, const FrameMask& mb, int bx, int by);

inline bool Overlap(const Picture& a, int fa, int ax, int ay, const Picture& b, int fb, int bx, int by) {
    if (static_cast<unsigned>(fa) >= static_cast<unsigned>(a.frames) ||
        static_cast<unsigned>(fb) >= static_cast<unsigned>(b.frames))
        return false;
    const FrameMask& ma = a.masks[static_cast<std::size_t>(fa)];
    const FrameMask& mb = b.masks[static_cast<std::size_t>(fb)];
    // [a0, a0 + aw) and [b0, b0 + bw) meet when b0 - a0 lies in (-bw, aw): one
    // unsigned compare per axis. In 64 bits, so that saturated positions
    // cannot overflow; an empty frame is so far off that the test fails.
    const std::int64_t dx = (std::int64_t{bx} + mb.boxX) - (std::int64_t{ax} + ma.boxX);
    const std::int64_t dy = (std::int64_t{by} + mb.boxY) - (std::int64_t{ay} + ma.boxY);
    const bool apartX = static_cast<std::uint64_t>(dx + mb.boxW - 1) >= static_cast<std::uint64_t>(ma.boxW + mb.boxW - 1);
    const bool apartY = static_cast<std::uint64_t>(dy + mb.boxH - 1) >= static_cast<std::uint64_t>(ma.boxH + mb.boxH - 1);
    if (apartX | apartY) return false;
    return OverlapRows(ma, ax, ay, mb, bx, by);
}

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
