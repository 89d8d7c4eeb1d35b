/*
 * Builds two glyph sheets. MakeBitmapFont takes outlines from GlyphSource, turns their coverage
 * into hard masks, fits each into a 32-pixel cell and has PaintLetters colour it. MakeTextFont
 * needs no font engine: it plots a text grid of 8 by 16 characters as white pixels. Both return
 * false on failure, possibly after replacing the output image, so the caller must check the result
 * before writing the picture.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scenes.h"

namespace scenes {

namespace {

// Characters of the bitmap font: cell n holds the glyph of code n + 32.
bool HasBigGlyph(int code) {
    // The range '0' to ':' takes in the colon because its code, 58, directly follows that of '9'.
    return code == '(' || code == ')' || (code >= '0' && code <= ':') || code == '<' || code == '=' ||
           (code >= 'A' && code <= 'Z');
}

struct Mask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> m;
    // With no set pixels the box stays inverted, so x1 - x0 + 1 is zero or negative rather than a
    // real width.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // bounding box of set pixels, inclusive
};

// Coverage to a hard mask, with its bounding box in bitmap coordinates.
Mask Threshold(const Coverage& c, int level) {
    Mask k;
    k.w = c.w;
    k.h = c.h;
    k.m.assign(static_cast<std::size_t>(c.w * c.h), 0);
    k.x0 = c.w;
    k.y0 = c.h;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.At(x, y) >= level) {
                k.m[static_cast<std::size_t>(y * c.w + x)] = 1;
                k.x0 = std::min(k.x0, x);
                k.y0 = std::min(k.y0, y);
                k.x1 = std::max(k.x1, x);
                k.y1 = std::max(k.y1, y);
            }
    return k;
}

}  // namespace

bool MakeBitmapFont(const Params& p, gen::Image& out) {
    GlyphSource src;
    if (!src.Open(QuicksandBoldPath())) {
        std::fprintf(stderr, "gen-scenes: cannot open %s\n", QuicksandBoldPath().c_str());
        return false;
    }
    const int cell = 32;
    const int px = p.Int("font.px");
    const double bold = p.Num("font.bold");
    const int level = p.Int("font.threshold");
    const int baseline = p.Int("font.baseline");
    const int maxW = p.Int("font.maxwidth");
    const int topLimit = p.Int("font.rows", 0), bottomLimit = p.Int("font.rows", 1);
    LetterStyle st;
    st.top = p.Colour("font.top");
    st.bottom = p.Colour("font.bottom");
    st.light = p.Colour("font.light");
    st.shade = p.Colour("font.shade");
    st.outline = p.Colour("font.outline");
    st.outlineRadius = p.Int("font.outlineradius");
    st.bands = p.Int("font.bands");
    st.lightDepth = 2;
    st.shadeDepth = 2;

    Coverage capCov;
    if (!src.Render(U'H', px, bold, capCov)) return false;
    Mask cap = Threshold(capCov, level);
    // Bitmap row y lands on cell row baseline - top + y. With baseline 26, top 20 and y0 1 the
    // capitals start at row 7.
    const int capTop = baseline - (capCov.top - cap.y0);

    out = gen::Image(320, 192);
    for (int n = 0; n < 60; ++n) {
        const int code = n + 32;
        if (!HasBigGlyph(code)) continue;
        Coverage cov;
        Mask k;
        int size = px;
        int base = baseline;
        // Shrinks one pixel size at a time until the box fits the width and row limits. The base
        // is reset each round because the shifts below depend on the size just rendered.
        for (;; --size) {
            base = baseline;
            if (!src.Render(static_cast<char32_t>(code), size, bold, cov)) return false;
            k = Threshold(cov, level);
            int bw = k.x1 - k.x0 + 1;
            int top = baseline - (cov.top - k.y0);
            int bottom = baseline - (cov.top - k.y1);
            // Round brackets are taller than capitals: centre them on the capitals.
            if (code == '(' || code == ')') {
                // Both sums are twice a centre row. Capitals on rows 6 to 25 and a bracket on 4 to
                // 29 give (31 - 33) / 2 = -1, moving the bracket to 3 to 28.
                int shift = ((capTop + baseline - 1) - (top + bottom)) / 2;
                top += shift;
                bottom += shift;
                base = baseline + shift;
            }
            // A tail below the baseline (Q) lifts the glyph rather than shrinking it.
            if (bottom > bottomLimit && bottom - top <= bottomLimit - topLimit) {
                // With limits 2 to 29, a glyph on rows 8 to 31 moves up 2 to 6 to 29. One too tall
                // for the limits skips this and shrinks.
                int lift = bottom - bottomLimit;
                top -= lift;
                bottom -= lift;
                base -= lift;
            }
            if (bw <= maxW && top >= topLimit && bottom <= bottomLimit) break;
        }
        const int bw = k.x1 - k.x0 + 1;
        // Place the glyph mask in a cell-sized mask: centred in x, on the baseline.
        std::vector<std::uint8_t> m(static_cast<std::size_t>(cell * cell), 0);
        // Subtracting x0 discards the bitmap's empty left columns: a box 20 wide starting at
        // column 1 gets dx 5 and begins at cell column 6.
        const int dx = (cell - bw) / 2 - k.x0;
        const int dy = base - cov.top;
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                if (k.m[static_cast<std::size_t>(y * k.w + x)]) {
                    int cx = x + dx, cy = y + dy;
                    if (cx >= 0 && cy >= 0 && cx < cell && cy < cell) m[static_cast<std::size_t>(cy * cell + cx)] = 1;
                }
        gen::Image glyph(cell, cell);
        // The gradient spans the capitals' rows for every glyph, even shifted ones, so the colour
        // bands line up along a word.
        PaintLetters(glyph, 0, 0, cell, cell, m, st, capTop, baseline);
        // Ten cells to a row: 'A' is cell 33, at column 3 of row 3, pixel (96, 96).
        const int gx = (n % 10) * cell, gy = (n / 10) * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) std::copy_n(glyph.At(x, y), 4, out.At(gx + x, gy + y));
    }
    return true;
}

bool MakeTextFont(const std::string& gridPath, gen::Image& out) {
    std::ifstream in(gridPath);
    if (!in) {
        std::fprintf(stderr, "gen-scenes: cannot read %s\n", gridPath.c_str());
        return false;
    }
    out = gen::Image(128, 96);
    std::string line;
    int code = -1, row = 0, glyphs = 0;
    while (std::getline(in, line)) {
        // A comment needs a space after the '#', since a glyph row may itself begin with '#'.
        if (line.empty() || (line[0] == '#' && line.size() > 1 && line[1] == ' ')) continue;
        if (line.rfind("glyph ", 0) == 0) {
            // Text that is no number yields 0, which the range check rejects.
            code = std::atoi(line.c_str() + 6);
            row = 0;
            if (code < 32 || code > 127) {
                std::fprintf(stderr, "gen-scenes: bad glyph code %d in %s\n", code, gridPath.c_str());
                return false;
            }
            ++glyphs;
            continue;
        }
        // Rejects rows before the first header, a seventeenth row and any length but eight. A
        // glyph with fewer rows is accepted and its remainder stays blank.
        if (code < 0 || row >= 16 || line.size() != 8) {
            std::fprintf(stderr, "gen-scenes: bad line '%s' in %s\n", line.c_str(), gridPath.c_str());
            return false;
        }
        // Sixteen cells to a row: code 65 is cell 33, so its rows start at pixel (8, 32).
        const int gx = ((code - 32) % 16) * 8, gy = ((code - 32) / 16) * 16 + row;
        for (int x = 0; x < 8; ++x)
            if (line[static_cast<std::size_t>(x)] == '#') Put(out, gx + x, gy, Rgb{255, 255, 255});
        ++row;
    }
    if (glyphs != 96) {
        std::fprintf(stderr, "gen-scenes: %s holds %d glyphs, expected 96\n", gridPath.c_str(), glyphs);
        return false;
    }
    return true;
}

}  // namespace scenes
