/*
 * Decodes PNG images, cuts them into cells with one collision mask each, and tests two cells for
 * touching solid pixels. DecodePng supplies the pixels, and PreparePicture derives the masks and
 * solid boxes from them. OverlapRows reads only those masks, 64 pixels at a time, while
 * OverlapByScan goes back to the pixels themselves. Both rest on the same alpha limit of 128, so
 * it has to change in all places together.
 */
#include "platform/picture.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace zavok {

bool DecodePng(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    png_image image;
    // libpng's simplified reader wants the structure zeroed and the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    // Set between the two calls: the size below depends on the format, and the second call
    // converts whatever the file holds to it. Damaged pixel data shows only there, so w and h are
    // written last.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return true;
}

// Needs the pixels, sizes, firstCell and the wished number of frames in place. It lowers frames to
// what the image holds.
void PreparePicture(Picture& p) {
    if (p.masked) {
        for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
            if (p.rgba[i] == 0 && p.rgba[i + 1] == 0 && p.rgba[i + 2] == 0) p.rgba[i + 3] = 0;
    }
    // Part cells at the edges are dropped: 100 pixels in cells of 32 give 3 per row. With 3 by 2
    // cells, firstCell 4 and 5 frames wished, 2 remain. A firstCell past the end gives no frames,
    // and the loop below never runs.
    const int perRow = p.cellW > 0 ? p.width / p.cellW : 0;
    const int perCol = p.cellH > 0 ? p.height / p.cellH : 0;
    const int available = perRow * perCol - p.firstCell;
    p.frames = std::max(0, std::min(p.frames, available));
    p.masks.assign(static_cast<std::size_t>(p.frames), FrameMask{});
    for (int f = 0; f < p.frames; ++f) {
        FrameMask& m = p.masks[static_cast<std::size_t>(f)];
        m.w = p.cellW;
        m.h = p.cellH;
        // Rounded up: 64 pixels take one word, 65 take two.
        m.wordsPerRow = (p.cellW + 63) / 64;
        m.bits.assign(static_cast<std::size_t>(m.wordsPerRow * m.h), 0);
        // The box starts inside out, so the first solid pixel sets all four sides. The right and
        // bottom sides lie one past the last pixel, so x1 stays 0 only when nothing is solid; boxX
        // and boxY then keep their far-off values.
        int x0 = m.w, y0 = m.h, x1 = 0, y1 = 0;
        const int cx = p.CellX(f), cy = p.CellY(f);
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const std::size_t i = (static_cast<std::size_t>(cy + y) * static_cast<std::size_t>(p.width) +
                                       static_cast<std::size_t>(cx + x)) * 4 + 3;
                if (p.rgba[i] >= 128) {
                    // Pixel 70 is bit 6 of word 1.
                    m.bits[static_cast<std::size_t>(y * m.wordsPerRow + (x >> 6))] |= std::uint64_t{1} << (x & 63);
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
            }
        if (x1 == 0) x0 = y0 = 0;
        m.solidX0 = x0;
        m.solidY0 = y0;
        m.solidX1 = x1;
        m.solidY1 = y1;
        if (x1 > 0) {
            m.boxX = x0;
            m.boxY = y0;
            m.boxW = x1 - x0;
            m.boxH = y1 - y0;
        }
    }
}

namespace {

// Bits [from, from + 64) of a mask row, as one word (bits past the row are 0).
inline std::uint64_t RowWindow(const FrameMask& m, int y, int from) {
    const std::uint64_t* row = &m.bits[static_cast<std::size_t>(y * m.wordsPerRow)];
    const int word = from >> 6, shift = from & 63;
    std::uint64_t v = 0;
    if (word >= 0 && word < m.wordsPerRow) v = row[word] >> shift;
    // From 70, the first word supplies bits 0 to 57 and the next one bits 58 to 63. A shift of 0
    // is left out because shifting a 64-bit word by 64 is undefined.
    if (shift != 0 && word + 1 >= 0 && word + 1 < m.wordsPerRow) v |= row[word + 1] << (64 - shift);
    return v;
}

}  // namespace

bool OverlapRows(const FrameMask& ma, int ax, int ay, const FrameMask& mb, int bx, int by) {
    // Worked out in 64 bits because positions may sit at the ends of the int range. The shared
    // rectangle is half-open, and an empty mask has no width, so it leaves at the test below.
    const std::int64_t aw = ma.solidX1 - ma.solidX0, ah = ma.solidY1 - ma.solidY0;
    const std::int64_t bw = mb.solidX1 - mb.solidX0, bh = mb.solidY1 - mb.solidY0;
    const std::int64_t a0x = std::int64_t{ax} + ma.solidX0, a0y = std::int64_t{ay} + ma.solidY0;
    const std::int64_t b0x = std::int64_t{bx} + mb.solidX0, b0y = std::int64_t{by} + mb.solidY0;
    const std::int64_t x0 = std::max(a0x, b0x), x1 = std::min(a0x + aw, b0x + bw);
    const std::int64_t y0 = std::max(a0y, b0y), y1 = std::min(a0y + ah, b0y + bh);
    if (x0 >= x1 || y0 >= y1) return false;
    // Both frames are at most a few hundred pixels, so the offsets now fit an int.
    if (ma.wordsPerRow == 1 && mb.wordsPerRow == 1) {
        // Rows of one word each: one shift per side and an AND per row. Bits
        // outside a frame's solid box are 0, so nothing needs cutting off.
        const int sa = static_cast<int>(x0 - ax), sb = static_cast<int>(x0 - bx);
        const std::uint64_t* ra = ma.bits.data() + (y0 - ay);
        const std::uint64_t* rb = mb.bits.data() + (y0 - by);
        const int rows = static_cast<int>(y1 - y0);
        for (int i = 0; i < rows; ++i)
            if ((ra[i] >> sa) & (rb[i] >> sb)) return true;
        return false;
    }
    for (std::int64_t sx = x0; sx < x1; sx += 64) {
        const int axl = static_cast<int>(sx - ax), bxl = static_cast<int>(sx - bx);
        const int n = static_cast<int>(std::min<std::int64_t>(64, x1 - sx));
        // A strip of 100 columns is done as 64 and then 36, the latter keeping the low 36 bits. A
        // full strip has its own case because a shift by 64 is undefined.
        const std::uint64_t keep = n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1);
        for (std::int64_t sy = y0; sy < y1; ++sy) {
            const std::uint64_t wa = RowWindow(ma, static_cast<int>(sy - ay), axl);
            const std::uint64_t wb = RowWindow(mb, static_cast<int>(sy - by), bxl);
            if (wa & wb & keep) return true;
        }
    }
    return false;
}

// Walks the whole cells, not the solid boxes, so an error in the boxes or masks cannot hide here.
// It needs pictures that went through PreparePicture, whose cut of frames keeps the pixel index
// inside the image.
bool OverlapByScan(const Picture& a, int fa, int ax, int ay, const Picture& b, int fb, int bx, int by) {
    if (fa < 0 || fa >= a.frames || fb < 0 || fb >= b.frames) return false;
    const auto alpha = [](const Picture& p, int f, int px, int py) {
        const std::size_t i = (static_cast<std::size_t>(p.CellY(f) + py) * static_cast<std::size_t>(p.width) +
                               static_cast<std::size_t>(p.CellX(f) + px)) * 4 + 3;
        return p.rgba[i];
    };
    const std::int64_t x0 = std::max<std::int64_t>(ax, bx), x1 = std::min<std::int64_t>(std::int64_t{ax} + a.cellW, std::int64_t{bx} + b.cellW);
    const std::int64_t y0 = std::max<std::int64_t>(ay, by), y1 = std::min<std::int64_t>(std::int64_t{ay} + a.cellH, std::int64_t{by} + b.cellH);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (alpha(a, fa, static_cast<int>(x - ax), static_cast<int>(y - ay)) >= 128 &&
                alpha(b, fb, static_cast<int>(x - bx), static_cast<int>(y - by)) >= 128)
                return true;
    return false;
}

}  // namespace zavok
