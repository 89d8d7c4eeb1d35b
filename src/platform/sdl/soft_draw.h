// Drawing on the processor into a 32-bit picture in memory, for what SDL's
// software renderer cannot draw as a graphics chip does: a picture turned or
// scaled about its top-left corner (SDL turns pictures about their middle
// with a sampling of its own, and rounds a scaled copy's corners to whole
// pixels). Also the placing of pictures on whole pixels that both renderers
// share, and the whole-factor scaling of the finished picture into the
// window. Free of SDL, so that it can be checked on its own.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/platform.h"

namespace zavok {

// One word a pixel, 0x??RRGGBB (the top byte is not read).
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // words from one row to the next
    int w = 0, h = 0;
};

// The first whole pixel whose centre lies at or right of (below) an edge at
// v: where a graphics chip starts a rectangle whose edge is at v. A picture
// drawn upright at full size with its corner at v shows exactly its own
// pixels from there on.
inline int SnapToPixel(float v) {
    const double p = std::ceil(static_cast<double>(v) - 0.5);
    if (!(p == p)) return 0;
    if (p >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (p <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(p);
}

// The drawing state's colour and alpha as bytes.
inline std::uint8_t ColourByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline std::uint8_t AlphaByte(float a) {
    return static_cast<std::uint8_t>(std::lround((a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a)) * 255.0f));
}

// a * b / 255, rounded to the nearest, for bytes.
inline unsigned MulByte(unsigned a, unsigned b) {
    const unsigned v = a * b + 128;
    return (v + (v >> 8)) >> 8;
}

// Frame `frame` of `p` with its top-left corner at (x, y), scaled and turned
// about that corner by the drawing state, coloured, faded and blended by it,
// as a graphics chip draws a textured rectangle: every pixel whose centre
// falls inside the turned rectangle takes the picture's pixel under that
// centre (a smoothed picture: the mix of the four around it). With the mask
// blend a pixel is drawn opaque when its alpha is 128 or more, else not at all.
void DrawTransformed(const PixelView& dst, const Picture& p, int frame, const DrawState& s, float x, float y);

// Rows of pixels from column x0 to x1 (half-open) in the rows marked in
// `lit` (one byte a row), blended with the colour (r, g, b) at alpha a, or
// added to: the scanlines laid over the whole picture, rounded as the chip
// rounds.
void BlendRows(const PixelView& dst, const std::uint8_t* lit, int x0, int x1, const DrawState& s);

// The picture with every cell scaled by (sx, sy), each pixel of a scaled
// cell taking the cell's pixel under its centre: how both renderers draw a
// picture upright at another size (the half-size letters, the smaller
// fruit), so that neither chip nor processor has to choose between two
// pixels whose border falls on a pixel's centre. Empty (no frames) unless
// the scaled cells come out a whole number of pixels wide and high.
Picture ScaledCells(const Picture& p, float sx, float sy);

// `src` (w x h) scaled by the whole factor k into `dst`, each pixel a k x k block.
void ScaleUp(const std::uint32_t* src, int srcPitch, int w, int h, int k, std::uint32_t* dst, int dstPitch);

}  // namespace zavok
