#include "platform/sdl/soft_draw.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace zavok {

namespace {

struct Texel {
    unsigned r, g, b, a;
};

Texel At(const Picture& p, int x, int y) {
    const std::uint8_t* t = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + x) * 4];
    return {t[0], t[1], t[2], t[3]};
}

// The smoothed pixel at (u, v) in the cell's own coordinates: the four
// pixels around it mixed by 8-bit weights, the picture's edge repeated
// beyond it (as a chip clamps a texture's coordinates).
Texel Smoothed(const Picture& p, int cellX, int cellY, double u, double v) {
    const double fu = u - 0.5, fv = v - 0.5;
    const double u0 = std::floor(fu), v0 = std::floor(fv);
    const unsigned wu = static_cast<unsigned>((fu - u0) * 256.0), wv = static_cast<unsigned>((fv - v0) * 256.0);
    const int x0 = std::clamp(cellX + static_cast<int>(u0), 0, p.width - 1), x1 = std::min(x0 + 1, p.width - 1);
    const int y0 = std::clamp(cellY + static_cast<int>(v0), 0, p.height - 1), y1 = std::min(y0 + 1, p.height - 1);
    const Texel a = At(p, x0, y0), b = At(p, x1, y0), c = At(p, x0, y1), d = At(p, x1, y1);
    const auto mix = [&](unsigned ta, unsigned tb, unsigned tc, unsigned td) {
        const unsigned top = ta * (256 - wu) + tb * wu, bottom = tc * (256 - wu) + td * wu;
        return (top * (256 - wv) + bottom * wv + 32768) >> 16;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

// One picture pixel laid on a screen pixel under the drawing state.
struct Blender {
    unsigned r, g, b, alpha;  // colour and overall alpha as bytes
    Blend blend;

    void Put(std::uint32_t& px, Texel t) const {
        unsigned a = blend == Blend::Mask ? (t.a >= 128 ? 255u : 0u) : MulByte(t.a, alpha);
        if (a == 0) return;
        const unsigned sr = MulByte(t.r, r), sg = MulByte(t.g, g), sb = MulByte(t.b, b);
        const unsigned dr = (px >> 16) & 255, dg = (px >> 8) & 255, db = px & 255;
        unsigned outR, outG, outB;
        if (blend == Blend::Add) {
            outR = std::min(255u, dr + MulByte(sr, a));
            outG = std::min(255u, dg + MulByte(sg, a));
            outB = std::min(255u, db + MulByte(sb, a));
        } else {
            outR = std::min(255u, MulByte(sr, a) + MulByte(dr, 255 - a));
            outG = std::min(255u, MulByte(sg, a) + MulByte(dg, 255 - a));
            outB = std::min(255u, MulByte(sb, a) + MulByte(db, 255 - a));
        }
        px = 0xFF000000u | (outR << 16) | (outG << 8) | outB;
    }
};

}  // namespace

void DrawTransformed(const PixelView& dst, const Picture& p, int frame, const DrawState& s, float x, float y) {
    if (frame < 0 || frame >= p.frames || p.cellW <= 0 || p.cellH <= 0 || !dst.pixels) return;
    if (p.rgba.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4) return;
    const double sx = s.scaleX, sy = s.scaleY;
    if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
    const Blender put{ColourByte(s.r), ColourByte(s.g), ColourByte(s.b), AlphaByte(s.alpha), s.blend};
    if (s.blend == Blend::Mask && put.alpha < 128) return;  // hidden, as on the chip

    const double angle = static_cast<double>(s.rotation) * std::numbers::pi / 180.0;
    const double c = std::cos(angle), sn = std::sin(angle);
    const double w = p.cellW * sx, h = p.cellH * sy;
    // The turned rectangle's corners, for the box of pixels to look at.
    const double cx[4] = {0.0, c * w, -sn * h, c * w - sn * h};
    const double cy[4] = {0.0, sn * w, c * h, sn * w + c * h};
    const double ox = x, oy = y;
    const auto [minX, maxX] = std::minmax_element(cx, cx + 4);
    const auto [minY, maxY] = std::minmax_element(cy, cy + 4);
    const int x0 = static_cast<int>(std::max(std::floor(ox + *minX), 0.0));
    const int x1 = static_cast<int>(std::min(std::ceil(ox + *maxX), static_cast<double>(dst.w)));
    const int y0 = static_cast<int>(std::max(std::floor(oy + *minY), 0.0));
    const int y1 = static_cast<int>(std::min(std::ceil(oy + *maxY), static_cast<double>(dst.h)));
    const int cellX = p.CellX(frame), cellY = p.CellY(frame);
    for (int py = y0; py < y1; ++py) {
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(py) * dst.pitch;
        const double dy = py + 0.5 - oy;
        for (int px = x0; px < x1; ++px) {
            // The pixel's centre in the cell's own coordinates.
            const double dx = px + 0.5 - ox;
            const double u = (c * dx + sn * dy) / sx, v = (c * dy - sn * dx) / sy;
            if (!(u >= 0.0 && u < p.cellW && v >= 0.0 && v < p.cellH)) continue;
            const Texel t = p.filtered ? Smoothed(p, cellX, cellY, u, v)
                                       : At(p, cellX + static_cast<int>(u), cellY + static_cast<int>(v));
            put.Put(row[px], t);
        }
    }
}

Picture ScaledCells(const Picture& p, float sx, float sy) {
    Picture out;
    const double w = static_cast<double>(p.cellW) * sx, h = static_cast<double>(p.cellH) * sy;
    if (!(w >= 1.0 && h >= 1.0 && w <= 4096.0 && h <= 4096.0) || w != std::floor(w) || h != std::floor(h)) return out;
    if (p.cellW <= 0 || p.cellH <= 0 || p.width < p.cellW || p.height < p.cellH ||
        p.rgba.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4)
        return out;
    const int cols = p.width / p.cellW, rows = p.height / p.cellH;
    out.name = p.name;
    out.cellW = static_cast<int>(w);
    out.cellH = static_cast<int>(h);
    out.width = cols * out.cellW;
    out.height = rows * out.cellH;
    out.firstCell = p.firstCell;
    out.frames = p.frames;
    out.masked = p.masked;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        const int cy = y / out.cellH, v = static_cast<int>(std::floor((y % out.cellH + 0.5) / sy));
        for (int x = 0; x < out.width; ++x) {
            const int cx = x / out.cellW, u = static_cast<int>(std::floor((x % out.cellW + 0.5) / sx));
            const std::size_t from =
                (static_cast<std::size_t>(cy * p.cellH + std::min(v, p.cellH - 1)) * p.width + cx * p.cellW +
                 std::min(u, p.cellW - 1)) * 4;
            std::memcpy(&out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4], &p.rgba[from], 4);
        }
    }
    return out;
}

void ScaleUp(const std::uint32_t* src, int srcPitch, int w, int h, int k, std::uint32_t* dst, int dstPitch) {
    if (k < 1 || w <= 0 || h <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(k) * sizeof(std::uint32_t);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint32_t* first = dst + static_cast<std::ptrdiff_t>(y) * k * dstPitch;
        if (k == 1) {
            std::memcpy(first, s, rowBytes);
            continue;
        }
        std::uint32_t* d = first;
        for (int x = 0; x < w; ++x, d += k) std::fill(d, d + k, s[x]);
        for (int r = 1; r < k; ++r) std::memcpy(first + static_cast<std::ptrdiff_t>(r) * dstPitch, first, rowBytes);
    }
}

}  // namespace zavok
