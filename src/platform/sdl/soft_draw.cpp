#include "platform/sdl/soft_draw.h"

#include <algorithm>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    bool white;  // the colour leaves the picture as it is

    void Put(std::uint32_t& px, Texel t) const {
        unsigned a = blend == Blend::Mask ? (t.a >= 128 ? 255u : 0u) : (alpha == 255 ? t.a : MulByte(t.a, alpha));
        if (a == 0) return;
        const unsigned sr = white ? t.r : MulByte(t.r, r), sg = white ? t.g : MulByte(t.g, g),
                       sb = white ? t.b : MulByte(t.b, b);
        if (a == 255 && blend != Blend::Add) {  // opaque: what lies beneath is not read
            px = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
            return;
        }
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

// The pixels of row `py` whose centres fall inside the turned rectangle lie
// between two columns, where the lines u = 0, u = w, v = 0 and v = h cross
// the row; one more column either side is looked at, for rounding.
struct Span {
    int from, to;  // half-open
};
Span RowSpan(double u0, double du, double v0, double dv, double w, double h, int x0, int x1) {
    double lo = x0, hi = x1;
    const auto limit = [&](double start, double step, double size) {
        if (step == 0.0) {
            if (!(start >= 0.0 && start < size)) hi = lo;  // never inside
            return;
        }
        double a = (0.0 - start) / step, b = (size - start) / step;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, std::floor(a) - 1.0);
        hi = std::min(hi, std::ceil(b) + 1.0);
    };
    limit(u0, du, w);
    limit(v0, dv, h);
    if (hi <= lo) return {x0, x0};
    return {static_cast<int>(lo), static_cast<int>(hi)};
}

}  // namespace

void DrawTransformed(const PixelView& dst, const Picture& p, int frame, const DrawState& s, float x, float y) {
    if (frame < 0 || frame >= p.frames || p.cellW <= 0 || p.cellH <= 0 || !dst.pixels) return;
    if (p.rgba.size() < static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4) return;
    const double sx = s.scaleX, sy = s.scaleY;
    if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
    const Blender put{ColourByte(s.r), ColourByte(s.g), ColourByte(s.b), AlphaByte(s.alpha), s.blend,
                      ColourByte(s.r) == 255 && ColourByte(s.g) == 255 && ColourByte(s.b) == 255};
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
    // A pixel's centre in the cell's own coordinates: u = u0 + du * px,
    // v = v0 + dv * px along a row.
    const double du = c / sx, dv = -sn / sy;
    constexpr double kOne = 65536.0;
    const std::int64_t stepU = std::llround(du * kOne), stepV = std::llround(dv * kOne);
    const std::int64_t endU = std::int64_t{p.cellW} << 16, endV = std::int64_t{p.cellH} << 16;
    const std::int64_t rowBytes = std::int64_t{p.width} * 4;
    const std::uint8_t* cell = &p.rgba[(static_cast<std::size_t>(cellY) * static_cast<std::size_t>(p.width) + cellX) * 4];
    for (int py = y0; py < y1; ++py) {
        std::uint32_t* row = dst.pixels + static_cast<std::ptrdiff_t>(py) * dst.pitch;
        const double dy = py + 0.5 - oy;
        const double u0 = (c * (0.5 - ox) + sn * dy) / sx, v0 = (c * dy - sn * (0.5 - ox)) / sy;
        const Span span = RowSpan(u0, du, v0, dv, p.cellW, p.cellH, x0, x1);
        if (p.filtered) {
            for (int px = span.from; px < span.to; ++px) {
                const double u = u0 + du * px, v = v0 + dv * px;
                if (u >= 0.0 && u < p.cellW && v >= 0.0 && v < p.cellH) put.Put(row[px], Smoothed(p, cellX, cellY, u, v));
            }
            continue;
        }
        // The nearest pixel: along the row in steps of 1/65536 of a pixel.
        std::int64_t u = std::llround((u0 + du * span.from) * kOne), v = std::llround((v0 + dv * span.from) * kOne);
        for (int px = span.from; px < span.to; ++px, u += stepU, v += stepV)
            if (u >= 0 && u < endU && v >= 0 && v < endV) {
                const std::uint8_t* t = cell + (v >> 16) * rowBytes + (u >> 16) * 4;
                put.Put(row[px], {t[0], t[1], t[2], t[3]});
            }
    }
}

namespace {

// A row's pixels from x0 to x1 blended: each byte becomes d * keep / 255
// (rounded) plus the byte of `add` (saturated). Four pixels at a time where
// the processor has SSE2.
void BlendRow(std::uint32_t* row, int x0, int x1, unsigned keep, std::uint32_t add) {
    int x = x0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i half = _mm_set1_epi16(128), plus = _mm_set1_epi32(static_cast<int>(add));
    const auto scale = [&](__m128i v) {
        v = _mm_add_epi16(_mm_mullo_epi16(v, k), half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; x + 4 <= x1; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i lo = scale(_mm_unpacklo_epi8(p, zero)), hi = scale(_mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_adds_epu8(_mm_packus_epi16(lo, hi), plus));
    }
#endif
    for (; x < x1; ++x) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned d = MulByte((row[x] >> shift) & 255, keep) + ((add >> shift) & 255);
            out |= std::min(d, 255u) << shift;
        }
        row[x] = out;
    }
}

}  // namespace

void BlendRows(const PixelView& dst, const std::uint8_t* lit, int x0, int x1, const DrawState& s) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, dst.w);
    const unsigned a = AlphaByte(s.alpha);
    if (!dst.pixels || x1 <= x0 || a == 0 || s.blend == Blend::Mask) return;
    // Alpha blending keeps 255 - a of what lies beneath; adding keeps it all.
    const unsigned keep = s.blend == Blend::Add ? 255 : 255 - a;
    const std::uint32_t add = 0xFF000000u | (MulByte(ColourByte(s.r), a) << 16) | (MulByte(ColourByte(s.g), a) << 8) |
                              MulByte(ColourByte(s.b), a);
    for (int y = 0; y < dst.h; ++y)
        if (lit[y]) BlendRow(dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.pitch, x0, x1, keep, add);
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

namespace {

// One row of `w` pixels, each written k times side by side.
template <int K>
void WidenRow(const std::uint32_t* s, int w, std::uint32_t* d) {
    for (int x = 0; x < w; ++x, d += K) {
        for (int j = 0; j < K; ++j) d[j] = s[x];
    }
}

void WidenRow(const std::uint32_t* s, int w, int k, std::uint32_t* d) {
    switch (k) {
        case 1: std::memcpy(d, s, static_cast<std::size_t>(w) * sizeof *d); return;
        case 3: WidenRow<3>(s, w, d); return;
        case 4: WidenRow<4>(s, w, d); return;
        default:
            for (int x = 0; x < w; ++x, d += k) std::fill(d, d + k, s[x]);
    }
}

// Twice the size: each pixel written four times, both rows in one pass.
// The window's memory is written past the cache when it lines up for that
// (it is read next by the display server, not by us).
void ScaleTwice(const std::uint32_t* src, int srcPitch, int w, int h, std::uint32_t* dst, int dstPitch) {
#if defined(__SSE2__)
    const bool aligned = reinterpret_cast<std::uintptr_t>(dst) % 16 == 0 && dstPitch % 4 == 0;
#endif
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint32_t* d0 = dst + static_cast<std::ptrdiff_t>(y) * 2 * dstPitch;
        std::uint32_t* d1 = d0 + dstPitch;
        int x = 0;
#if defined(__SSE2__)
        const auto put = [aligned](std::uint32_t* to, __m128i v) {
            if (aligned)
                _mm_stream_si128(reinterpret_cast<__m128i*>(to), v);
            else
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        };
        for (; x + 4 <= w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i lo = _mm_unpacklo_epi32(p, p), hi = _mm_unpackhi_epi32(p, p);
            put(d0 + 2 * x, lo);
            put(d0 + 2 * x + 4, hi);
            put(d1 + 2 * x, lo);
            put(d1 + 2 * x + 4, hi);
        }
#endif
        for (; x < w; ++x) d0[2 * x] = d0[2 * x + 1] = d1[2 * x] = d1[2 * x + 1] = s[x];
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

void ScaleUp(const std::uint32_t* src, int srcPitch, int w, int h, int k, std::uint32_t* dst, int dstPitch) {
    if (k < 1 || w <= 0 || h <= 0) return;
    if (k == 2) {
        ScaleTwice(src, srcPitch, w, h, dst, dstPitch);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(k) * sizeof(std::uint32_t);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* first = dst + static_cast<std::ptrdiff_t>(y) * k * dstPitch;
        WidenRow(src + static_cast<std::ptrdiff_t>(y) * srcPitch, w, k, first);
        for (int r = 1; r < k; ++r) std::memcpy(first + static_cast<std::ptrdiff_t>(r) * dstPitch, first, rowBytes);
    }
}

}  // namespace zavok
