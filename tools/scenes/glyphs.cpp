/*
 * Renders characters to coverage bitmaps through FreeType and, separately, colours letter masks. A
 * GlyphSource must have a successful Open before Render can work; a failed library start surfaces
 * as false from Open. PaintLetters uses no font state, only the mask and style its caller
 * supplies.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "scenes.h"

namespace scenes {

std::string QuicksandBoldPath() { return "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"; }

GlyphSource::GlyphSource() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) lib_ = lib;
}

GlyphSource::~GlyphSource() {
    // The face goes first, because closing the library also destroys the faces it still owns.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (lib_) FT_Done_FreeType(static_cast<FT_Library>(lib_));
}

bool GlyphSource::Open(const std::string& fontPath) {
    if (!lib_) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(lib_), fontPath.c_str(), 0, &face) != 0) return false;
    face_ = face;
    return true;
}

bool GlyphSource::Render(char32_t ch, int px, double bold, Coverage& out) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face) return false;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) return false;
    // Embedded bitmaps are skipped because emboldening needs an outline.
    if (FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // FreeType measures in 1/64 pixel, so a bold of 1.5 becomes 96. This must precede rendering,
    // which replaces the outline with a bitmap.
    if (bold > 0.0) FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(std::lround(bold * 64.0)));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.w = static_cast<int>(bm.width);
    out.h = static_cast<int>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<int>(slot->advance.x >> 6);
    // Copied out because the next load reuses the slot. Source rows step by pitch, which may
    // differ from the width; the copy is tightly packed.
    out.a.assign(static_cast<std::size_t>(out.w * out.h), 0);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.a[static_cast<std::size_t>(y * out.w + x)] = bm.buffer[y * bm.pitch + x];
    return true;
}

void PaintLetters(gen::Image& img, int ox, int oy, int w, int h, const std::vector<std::uint8_t>& inside,
                  const LetterStyle& st, int yTop, int yBottom) {
    // Positions beyond the area count as outside, so a letter touching the border still gets its
    // edge tones.
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && inside[static_cast<std::size_t>(y * w + x)] != 0;
    };
    const int r = st.outlineRadius;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (in(x, y)) {
                // The cap of 0.999 keeps the band index below the count: with 6 bands, t = 0.5
                // gives 3 / 5 and the foot gives 5 / 5.
                double t = std::clamp(static_cast<double>(y - yTop) / std::max(1, yBottom - yTop), 0.0, 0.999);
                double q = std::floor(t * st.bands) / std::max(1, st.bands - 1);
                Rgb c = Lerp(st.top, st.bottom, q);
                bool lit = false, shaded = false;
                for (int k = 1; k <= st.lightDepth; ++k)
                    if (!in(x, y - k) || !in(x - k, y) || !in(x - k, y - k)) lit = true;
                for (int k = 1; k <= st.shadeDepth; ++k)
                    if (!in(x, y + k) || !in(x + k, y + k)) shaded = true;
                // Light wins where a thin stroke qualifies for both tones.
                if (lit)
                    c = st.light;
                else if (shaded)
                    c = st.shade;
                Put(img, ox + x, oy + y, c);
                continue;
            }
            // Only pixels outside the letter take the outline, so strokes keep their width. For
            // radius 2 the limit is 5: offset (1, 2) counts, (2, 2) does not, which rounds the
            // corners.
            bool edge = false;
            for (int dy = -r; dy <= r && !edge; ++dy)
                for (int dx = -r; dx <= r && !edge; ++dx)
                    if (dx * dx + dy * dy <= r * r + r / 2 && in(x + dx, y + dy)) edge = true;
            if (edge) Put(img, ox + x, oy + y, st.outline);
        }
}

}  // namespace scenes
