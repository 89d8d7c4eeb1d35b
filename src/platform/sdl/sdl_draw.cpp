// Pictures and drawing into the 320 x 240 picture, the same on both
// renderers: where SDL's software renderer would draw a thing otherwise than
// a graphics chip does, it is placed on whole pixels for both of them, or
// drawn on the processor (soft_draw.h).
#include <algorithm>
#include <cmath>

#include "platform/embedded.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/soft_draw.h"
#include "platform/sdl/stats.h"

namespace zavok {

// ---------------------------------------------------------------- pictures

// The software renderer fills every pixel of a drawn rectangle, seen or not,
// and some pictures are mostly air (the rocks are a strip along the bottom of
// a full-screen layer). A smoothed picture keeps one more pixel all round: a
// pixel just outside the box still takes part of the box's edge, and it is
// never opaque, as its edges take in the pixels around the cell. Without its
// pixels (or with cells outside the image), the whole cell, not opaque.
std::vector<ShownFrame> ShownFrames(const Picture& p) {
    const ShownFrame whole{{0, 0, p.cellW, p.cellH}, false};
    std::vector<ShownFrame> out(static_cast<std::size_t>(std::max(p.frames, 0)), whole);
    if (p.cellW <= 0 || p.cellH <= 0 || p.rgba.size() < static_cast<std::size_t>(p.width) * p.height * 4) return out;
    const int margin = p.filtered ? 1 : 0;
    for (int f = 0; f < p.frames; ++f) {
        const int cx = p.CellX(f), cy = p.CellY(f);
        if (cx + p.cellW > p.width || cy + p.cellH > p.height) continue;
        int x0 = p.cellW, y0 = p.cellH, x1 = -1, y1 = -1;
        bool opaque = !p.filtered;
        for (int y = 0; y < p.cellH; ++y) {
            const std::uint8_t* row = &p.rgba[(static_cast<std::size_t>(cy + y) * p.width + cx) * 4 + 3];
            for (int x = 0; x < p.cellW; ++x) {
                opaque = opaque && row[x * 4] == 255;
                if (row[x * 4] == 0) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
        }
        ShownFrame& s = out[static_cast<std::size_t>(f)];
        s.opaque = opaque;
        if (x1 < 0) {
            s.part = {0, 0, 0, 0};
            continue;
        }
        x0 = std::max(x0 - margin, 0);
        y0 = std::max(y0 - margin, 0);
        x1 = std::min(x1 + margin, p.cellW - 1);
        y1 = std::min(y1 + margin, p.cellH - 1);
        s.part = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    return out;
}

// A texture of a whole picture from RGBA bytes. The software renderer's own
// picture has the X server's layout, and it copies fastest from pictures of
// that layout: with alpha, or for a wholly opaque picture (the sky) without,
// which is then copied row by row. They are converted once, here.
SDL_Texture* SdlPlatform::MakeTexture(const Picture& p, const std::uint8_t* rgba) {
    const std::size_t bytes = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
    bool opaque = true;
    for (std::size_t i = 3; i < bytes && opaque; i += 4) opaque = rgba[i] == 255;
    const Uint32 format = !software_ ? SDL_PIXELFORMAT_RGBA32 : opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    if (!t) return nullptr;
    const int pitch = p.width * 4;
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, rgba, pitch);
    } else {
        std::vector<std::uint8_t> converted(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(p.height));
        SDL_ConvertPixels(p.width, p.height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, format, converted.data(), pitch);
        SDL_UpdateTexture(t, nullptr, converted.data(), pitch);
    }
    SDL_SetTextureScaleMode(t, p.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

void SdlPlatform::UploadPicture(Picture& p) {
    if (p.backendId < 0 || static_cast<std::size_t>(p.backendId) >= textures_.size() ||
        textures_[static_cast<std::size_t>(p.backendId)].picture != nullptr) {
        p.backendId = static_cast<int>(textures_.size());
        textures_.push_back({});
    }
    Texture& t = textures_[static_cast<std::size_t>(p.backendId)];
    t.picture = &p;
    if (!renderer_ || p.width <= 0 || p.height <= 0) return;  // made when the display opens
    t.normal = MakeTexture(p, p.rgba.data());
    if (t.normal) t.shown = ShownFrames(p);
}

SDL_Texture* SdlPlatform::MaskedTexture(Texture& t) {
    if (t.masked || !t.normal || !t.picture) return t.masked;
    const Picture& p = *t.picture;
    std::vector<std::uint8_t> cut(p.rgba);
    for (std::size_t i = 3; i < cut.size(); i += 4) cut[i] = cut[i] >= 128 ? 255 : 0;
    t.masked = MakeTexture(p, cut.data());
    return t.masked;
}

bool SdlPlatform::MakeFont() {
    if (fontPicture_.rgba.empty()) {
        const auto bytes = FindBlob("font8x16.png");
        Picture& f = fontPicture_;
        if (bytes.empty() || !DecodePng(bytes.data(), bytes.size(), f.width, f.height, f.rgba)) return false;
        f.name = "font8x16.png";
        f.cellW = 8;
        f.cellH = 16;
        f.frames = 96;
    }
    font_.picture = &fontPicture_;
    font_.normal = MakeTexture(fontPicture_, fontPicture_.rgba.data());
    return font_.normal != nullptr;
}

// ---------------------------------------------------------------- drawing

namespace {

// How the drawing state blends: false when nothing is drawn at all. Opaque
// drawing is opaque or nothing: an overall alpha under one half hides it;
// a texture's own alpha is then already cut to 0 or 255, so it is blended
// at full alpha with `maskMode` (a shape's pixels all count: none).
struct Blending {
    bool draws;
    SDL_BlendMode mode;
    Uint8 alpha;
};
Blending BlendingOf(const DrawState& s, SDL_BlendMode maskMode) {
    const Uint8 a = AlphaByte(s.alpha);
    switch (s.blend) {
        case Blend::Mask: return {a >= 128, maskMode, 255};
        case Blend::Add: return {true, SDL_BLENDMODE_ADD, a};
        case Blend::Alpha: break;
    }
    return {true, SDL_BLENDMODE_BLEND, a};
}

// Colour and blend of rectangles and lines; false when nothing is drawn.
bool ShapeBlend(SDL_Renderer* r, const DrawState& s) {
    const Blending b = BlendingOf(s, SDL_BLENDMODE_NONE);
    if (!b.draws) return false;
    SDL_SetRenderDrawBlendMode(r, b.mode);
    SDL_SetRenderDrawColor(r, ColourByte(s.r), ColourByte(s.g), ColourByte(s.b), b.alpha);
    return true;
}

}  // namespace

bool SdlPlatform::ApplyBlend(SDL_Texture* t) {
    const DrawState& s = state_;
    const Blending b = BlendingOf(s, SDL_BLENDMODE_BLEND);
    if (!b.draws) return false;
    SDL_SetTextureBlendMode(t, b.mode);
    SDL_SetTextureAlphaMod(t, b.alpha);
    SDL_SetTextureColorMod(t, ColourByte(s.r), ColourByte(s.g), ColourByte(s.b));
    return true;
}

void SdlPlatform::Clear() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlPlatform::DrawImage(const Picture& p, int frame, float x, float y) {
    if (!renderer_ || p.backendId < 0 || static_cast<std::size_t>(p.backendId) >= textures_.size() || frame < 0 ||
        frame >= p.frames)
        return;
    const float w = static_cast<float>(p.cellW) * state_.scaleX;
    const float h = static_cast<float>(p.cellH) * state_.scaleY;
    // Wholly off the screen (a missed flame far to the right): SDL never sees
    // it. Turned, the picture stays within its diagonal of the corner it turns about.
    const float reach = state_.rotation == 0.0f ? 0.0f : std::hypot(w, h);
    const float left = std::min(x, x + w) - reach, right = std::max(x, x + w) + reach;
    const float top = std::min(y, y + h) - reach, bottom = std::max(y, y + h) + reach;
    if (!(right > 0.0f && bottom > 0.0f && left < static_cast<float>(width_) && top < static_cast<float>(height_))) {
        if (FrameStats* st = settings_.stats) st->Culled();
        return;
    }
    if (state_.rotation == 0.0f && state_.scaleX == 1.0f && state_.scaleY == 1.0f) {
        DrawUpright(p, frame, x, y);
        return;
    }
    if (state_.rotation == 0.0f && !p.filtered) {
        if (const Picture* q = ScaledPicture(p)) {
            DrawUpright(*q, frame, x, y);
            return;
        }
    }
    Texture& t = textures_[static_cast<std::size_t>(p.backendId)];
    SDL_Texture* tex = state_.blend == Blend::Mask ? MaskedTexture(t) : t.normal;
    if (!tex || !ApplyBlend(tex)) return;
    if (FrameStats* st = settings_.stats) st->Copy(tex);
    if (software_) {
        // Scaled or turned: drawn here, as the chip would, once SDL has drawn
        // everything before it.
        SDL_RenderFlush(renderer_);
        DrawTransformed(soft_.Pixels(), p, frame, state_, x, y);
        return;
    }
    DrawTurned(tex, SDL_Rect{p.CellX(frame), p.CellY(frame), p.cellW, p.cellH}, x, y, w, h);
}

// Upright at full size: the picture's own pixels from the first whole pixel
// its corner covers, the same for both renderers (the chip's sampling
// between pixels is left out of it), and only the part of the cell that shows.
void SdlPlatform::DrawUpright(const Picture& p, int frame, float x, float y) {
    if (p.backendId < 0 || static_cast<std::size_t>(p.backendId) >= textures_.size()) return;
    Texture& t = textures_[static_cast<std::size_t>(p.backendId)];
    SDL_Texture* tex = state_.blend == Blend::Mask ? MaskedTexture(t) : t.normal;
    if (!tex || !ApplyBlend(tex)) return;
    const int ix = SnapToPixel(x), iy = SnapToPixel(y);
    const std::size_t f = static_cast<std::size_t>(frame);
    const ShownFrame s = f < t.shown.size() ? t.shown[f] : ShownFrame{{0, 0, p.cellW, p.cellH}, false};
    const SDL_Rect& part = s.part;
    if (part.w <= 0 || part.h <= 0) return;
    // Wholly opaque at full alpha, blending would give back the picture
    // itself: the renderer is spared reading what lies beneath.
    if (s.opaque && state_.blend != Blend::Add && AlphaByte(state_.alpha) == 255)
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    if (FrameStats* st = settings_.stats) st->Copy(tex);
    const SDL_Rect src{p.CellX(frame) + part.x, p.CellY(frame) + part.y, part.w, part.h};
    const SDL_Rect dst{ix + part.x, iy + part.y, part.w, part.h};
    SDL_RenderCopy(renderer_, tex, &src, &dst);
}

// The picture's cells at the drawing state's scale, made the first time
// they are drawn so; null when the scaled cells would not be whole pixels.
const Picture* SdlPlatform::ScaledPicture(const Picture& p) {
    for (const Scaled& s : scaled_)
        if (s.from == &p && s.scaleX == state_.scaleX && s.scaleY == state_.scaleY)
            return s.picture.frames > 0 ? &s.picture : nullptr;
    Scaled& s = scaled_.emplace_back();
    s.from = &p;
    s.scaleX = state_.scaleX;
    s.scaleY = state_.scaleY;
    s.picture = ScaledCells(p, state_.scaleX, state_.scaleY);
    if (s.picture.frames <= 0) return nullptr;
    UploadPicture(s.picture);
    return &s.picture;
}

// Scaled, and perhaps turned (and mirrored) about the picture's top-left
// corner, by OpenGL.
void SdlPlatform::DrawTurned(SDL_Texture* tex, const SDL_Rect& src, float x, float y, float w, float h) {
    if (state_.rotation == 0.0f && w >= 0.0f && h >= 0.0f) {
        const SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    int flip = SDL_FLIP_NONE;
    SDL_FRect dst{x, y, w, h};
    SDL_FPoint centre{0.0f, 0.0f};
    if (w < 0.0f) {
        flip |= SDL_FLIP_HORIZONTAL;
        dst.w = -w;
        dst.x = x + w;
        centre.x = dst.w;
    }
    if (h < 0.0f) {
        flip |= SDL_FLIP_VERTICAL;
        dst.h = -h;
        dst.y = y + h;
        centre.y = dst.h;
    }
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, static_cast<double>(state_.rotation), &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

namespace {

// An edge at v on whole pixels (the chip fills the pixels whose centres lie
// inside), kept near the screen so that nothing overflows.
int EdgePixel(float v, int size) { return std::clamp(SnapToPixel(v), -1, size + 1); }

}  // namespace

void SdlPlatform::FillRect(float x, float y, float w, float h) {
    if (!renderer_ || !ShapeBlend(renderer_, state_)) return;
    const int x0 = EdgePixel(x, width_), x1 = EdgePixel(x + w, width_);
    const int y0 = EdgePixel(y, height_), y1 = EdgePixel(y + h, height_);
    const SDL_Rect r{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
}

void SdlPlatform::DrawLine(float x1, float y1, float x2, float y2) {
    if (!renderer_) return;
    // A row on its own is blended as rows together are (rounded alike).
    const Line line{x1, y1, x2, y2};
    if (software_ && DrawRows(std::span(&line, 1))) return;
    if (!ShapeBlend(renderer_, state_)) return;
    SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
}

void SdlPlatform::DrawLines(std::span<const Line> lines) {
    if (!renderer_) return;
    if (!DrawRows(lines)) Platform::DrawLines(lines);
}

// Whole rows of one width (the scanlines over the picture) at once. OpenGL:
// one rectangle through a one-pixel-wide texture that is opaque in the lit
// rows and clear in the others. The software renderer of OpenGL sets up
// every line on its own and fills it in blocks several rows high: 120 lines
// cost it more than the rest of the frame. Blended at the lines' colour and
// alpha, the clear rows keep what lies beneath exactly, and the lit ones come
// out as the lines would. SDL's software renderer: the rows blended here,
// a pixel at a time (SDL's own filling of rectangles costs twice as much).
// False (nothing drawn) for anything else:
// lines that are not whole rows within the screen, rows of different widths
// or drawn twice, opaque drawing.
bool SdlPlatform::DrawRows(std::span<const Line> lines) {
    if (lines.size() < (software_ ? 1u : 2u) || state_.blend == Blend::Mask) return false;
    const auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) < 1e6f; };
    const float left = std::min(lines[0].x1, lines[0].x2), right = std::max(lines[0].x1, lines[0].x2);
    rowsWanted_.assign(static_cast<std::size_t>(height_), 0);
    for (const Line& l : lines) {
        if (l.y1 != l.y2 || !whole(l.y1) || !whole(l.x1) || !whole(l.x2) || std::min(l.x1, l.x2) != left ||
            std::max(l.x1, l.x2) != right || l.y1 < 0.0f || l.y1 >= static_cast<float>(height_))
            return false;
        std::uint8_t& row = rowsWanted_[static_cast<std::size_t>(l.y1)];
        if (row) return false;
        row = 1;
    }
    if (software_) {
        if (FrameStats* st = settings_.stats) st->Copy(nullptr);
        SDL_RenderFlush(renderer_);
        BlendRows(soft_.Pixels(), rowsWanted_.data(), static_cast<int>(left), static_cast<int>(right) + 1, state_);
        return true;
    }
    if (!rows_) {
        rows_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, height_);
        if (!rows_) return false;
        SDL_SetTextureScaleMode(rows_, SDL_ScaleModeNearest);
        rowsLit_.clear();
    }
    if (rowsWanted_ != rowsLit_) {
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(height_) * 4, 255);
        for (std::size_t y = 0; y < rowsWanted_.size(); ++y) texels[y * 4 + 3] = rowsWanted_[y] ? 255 : 0;
        if (SDL_UpdateTexture(rows_, nullptr, texels.data(), 4) != 0) return false;
        rowsLit_ = rowsWanted_;
    }
    if (!ApplyBlend(rows_)) return true;
    if (FrameStats* st = settings_.stats) st->Copy(rows_);
    const SDL_FRect dst{left, 0.0f, right - left + 1.0f, static_cast<float>(height_)};
    SDL_RenderCopyF(renderer_, rows_, nullptr, &dst);
    return true;
}

void SdlPlatform::DrawText(std::string_view text, float x, float y) {
    if (!renderer_ || !font_.normal) return;
    SDL_Texture* tex = state_.blend == Blend::Mask ? MaskedTexture(font_) : font_.normal;
    if (!tex || !ApplyBlend(tex)) return;
    DrawGlyphs(tex, text, x, SnapToPixel(y), settings_.stats);
}

// The built-in font's characters, 8 pixels apart, each on whole pixels;
// blanks and what the font lacks leave their room empty.
void SdlPlatform::DrawGlyphs(SDL_Texture* tex, std::string_view text, float x, int y, FrameStats* stats) {
    const int perRow = fontPicture_.width / 8;
    float cx = x;
    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        if (c > 32 && c <= 127) {
            const SDL_Rect src{((c - 32) % perRow) * 8, ((c - 32) / perRow) * 16, 8, 16};
            const SDL_Rect dst{SnapToPixel(cx), y, 8, 16};
            if (stats) stats->Copy(tex);
            SDL_RenderCopy(renderer_, tex, &src, &dst);
        }
        cx += 8.0f;
    }
}

}  // namespace zavok
