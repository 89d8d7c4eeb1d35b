#include "platform/sdl/sdl_platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/embedded.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/stats.h"

namespace zavok {

namespace {

std::string OneLine(const char* what, const char* detail) {
    std::string s = what;
    if (detail && *detail) {
        s += ": ";
        s += detail;
    }
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

Uint8 ClampByte(int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); }
Uint8 AlphaByte(float a) { return static_cast<Uint8>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

int VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN: case SDLK_KP_ENTER: return vk::Enter;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL: case SDLK_RCTRL: return 17;
        case SDLK_LALT: case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_ESCAPE: return vk::Esc;
        case SDLK_SPACE: return vk::Space;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return vk::Left;
        case SDLK_UP: return vk::Up;
        case SDLK_RIGHT: return vk::Right;
        case SDLK_DOWN: return vk::Down;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_KP_0: return 96;
        default: return 0;
    }
}

float SteerValue(float stick, bool minus, bool plus) {
    if (minus == plus) return stick;
    return minus ? -1.0f : 1.0f;
}

Hotkey HotkeyOf(SDL_Keycode key, Uint16 mod) {
    switch (key) {
        case SDLK_F11: return Hotkey::ToggleFullscreen;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return (mod & KMOD_ALT) ? Hotkey::ToggleFullscreen : Hotkey::None;
        case SDLK_F12: return Hotkey::Screenshot;
        case SDLK_PAUSE: return Hotkey::Pause;
        default: return Hotkey::None;
    }
}

float AxisValue(Sint16 raw) {
    if (raw == SDL_JOYSTICK_AXIS_MIN) return -1.0f;
    if (raw == SDL_JOYSTICK_AXIS_MAX) return 1.0f;
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

SdlPlatform::~SdlPlatform() {
    CloseAudio();
    CloseJoystick();
    for (Texture& t : textures_) {
        if (t.normal) SDL_DestroyTexture(t.normal);
        if (t.masked) SDL_DestroyTexture(t.masked);
    }
    if (font_.normal) SDL_DestroyTexture(font_.normal);
    if (font_.masked) SDL_DestroyTexture(font_.masked);
    if (pauseCopy_) SDL_DestroyTexture(pauseCopy_);
    if (rows_) SDL_DestroyTexture(rows_);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_Quit();
}

// ---------------------------------------------------------------- start-up

bool SdlPlatform::Init() {
    // The OpenGL renderer; naming a driver turns batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        error_ = OneLine("cannot start the video system", SDL_GetError());
        return false;
    }
    videoUp_ = true;
    ticker_ = FrameTicker(Now());
    // Pads whose layout SDL knows are read as game controllers, so that
    // button 0 is A, 1 B, 2 X and 3 Y on every one of them.
    const bool joysticks =
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 || SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (joysticks && SDL_NumJoysticks() > 0) OpenJoystick(0);
    OpenAudio();
    return true;
}

void SdlPlatform::SetCaption(const char* caption) {
    caption_ = caption;
    if (window_) SDL_SetWindowTitle(window_, caption);
}

void SdlPlatform::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

bool SdlPlatform::OpenDisplay(int width, int height, int depth) {
    if (!videoUp_) {
        error_ = "cannot open the display: the video system is not running";
        return false;
    }
    // A second opening starts from nothing.
    for (Texture& t : textures_) {
        if (t.normal) SDL_DestroyTexture(t.normal);
        if (t.masked) SDL_DestroyTexture(t.masked);
        t.normal = t.masked = nullptr;
    }
    if (font_.normal) SDL_DestroyTexture(font_.normal);
    if (font_.masked) SDL_DestroyTexture(font_.masked);
    font_.normal = font_.masked = nullptr;
    if (pauseCopy_) SDL_DestroyTexture(pauseCopy_);
    if (rows_) SDL_DestroyTexture(rows_);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    pauseCopy_ = nullptr;
    rows_ = nullptr;
    rowsLit_.clear();
    target_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    width_ = width;
    height_ = height;

    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    // The window: scaled up by a whole factor, the one asked for or the
    // largest up to 3 that fits the desktop with some room left for the
    // panels and the title bar.
    int k = settings_.scale;
    if (k <= 0) {
        k = 2;
        if (haveDesktop) k = std::clamp(std::min(desktop.w / width, (desktop.h - 64) / height), 1, 3);
    }
    windowW_ = width * k;
    windowH_ = height * k;
    fullscreenRefresh60_ = haveDesktop && desktop.refresh_rate >= 59 && desktop.refresh_rate <= 61;
    if (!MakeWindow(depth)) {
        error_ = OneLine("cannot open the display", SDL_GetError());
        return false;
    }

    // In full screen the display's vertical sync paces the flips, if it
    // keeps 60 Hz; everywhere else the flip sleeps to its own schedule.
    vsync_ = Fullscreen() && fullscreenRefresh60_;
    const Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_) {
        // No OpenGL here: take whatever renderer SDL can make.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0));
    }
    if (!renderer_) {
        error_ = OneLine("cannot open the display", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target_) {
        error_ = OneLine("cannot open the display", SDL_GetError());
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        renderer_ = nullptr;
        window_ = nullptr;
        return false;
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);

    // Pictures loaded before the display existed get their textures now.
    for (Texture& t : textures_) {
        const Picture* p = t.picture;
        t.picture = nullptr;
        if (p) UploadPicture(const_cast<Picture&>(*p));
    }
    MakeFont();

    ResetDrawState();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderClear(renderer_);
    schedule_.Restart(Now());
    vsyncChecks_ = 0;
    vsyncStart_ = Now();
    return true;
}

bool SdlPlatform::MakeWindow(int depth) {
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // Made for OpenGL from the start, as the renderer wants it: otherwise
    // SDL replaces the window with a new one when the renderer is made (a
    // window that comes and goes at start-up). Without OpenGL, a plain one.
    const auto create = [&](int w, int h, Uint32 extra) {
        const Uint32 flags = SDL_WINDOW_RESIZABLE | extra;
        SDL_Window* made = SDL_CreateWindow(caption_.c_str(), centred, centred, w, h, flags | SDL_WINDOW_OPENGL);
        return made ? made : SDL_CreateWindow(caption_.c_str(), centred, centred, w, h, flags);
    };
    SDL_DisplayMode mode{};
    if (depth == 0) {
        window_ = create(windowW_, windowH_, 0);
    } else if (FindExactMode(mode)) {
        // The display has a 320 x 240 mode (at 16 bits if it has one):
        // asked for first, then the desktop's full screen when the switch
        // fails or does not really happen.
        window_ = create(width_, height_, 0);
        if (window_ && !EnterExactMode(mode)) {
            SDL_SetWindowSize(window_, windowW_, windowH_);
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
        }
    } else {
        // The desktop's own mode, the picture scaled and letterboxed.
        window_ = create(windowW_, windowH_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (window_) SDL_SetWindowMinimumSize(window_, width_ / 2, height_ / 2);
    return window_ != nullptr;
}

// A 320 x 240 mode among the display's own, at 16 bits if there is one.
bool SdlPlatform::FindExactMode(SDL_DisplayMode& out) const {
    bool found = false;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != width_ || m.h != height_) continue;
        const bool sixteen = SDL_BITSPERPIXEL(m.format) == 16;
        if (!found || (sixteen && SDL_BITSPERPIXEL(out.format) != 16) ||
            (sixteen == (SDL_BITSPERPIXEL(out.format) == 16) && m.refresh_rate == 60)) {
            out = m;
            found = true;
        }
    }
    return found;
}

bool SdlPlatform::EnterExactMode(const SDL_DisplayMode& mode) {
    if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
        return false;
    // Some systems say yes and stay as they were.
    SDL_DisplayMode now{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetCurrentDisplayMode(display, &now) == 0 && now.w == width_ && now.h == height_) {
        fullscreenRefresh60_ = now.refresh_rate >= 59 && now.refresh_rate <= 61;
        return true;
    }
    SDL_SetWindowFullscreen(window_, 0);
    return false;
}

bool SdlPlatform::Fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::ToggleFullscreen() {
    if (!window_) return;
    if (Fullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowW_, windowH_);
    } else {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SetVsync(Fullscreen());
}

void SdlPlatform::SetVsync(bool fullscreen) {
    const bool want = fullscreen && fullscreenRefresh60_;
    if (renderer_ && SDL_RenderSetVSync(renderer_, want ? 1 : 0) != 0 && want) {
        vsync_ = false;  // the renderer cannot: pace by the clock
    } else {
        vsync_ = want;
    }
    vsyncChecks_ = 0;
    vsyncStart_ = Now();
    schedule_.Restart(Now());
}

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

void SdlPlatform::UploadPicture(Picture& p) {
    if (p.backendId < 0 || static_cast<std::size_t>(p.backendId) >= textures_.size() ||
        textures_[static_cast<std::size_t>(p.backendId)].picture != nullptr) {
        p.backendId = static_cast<int>(textures_.size());
        textures_.push_back({});
    }
    Texture& t = textures_[static_cast<std::size_t>(p.backendId)];
    t.picture = &p;
    if (!renderer_ || p.width <= 0 || p.height <= 0) return;  // made when the display opens
    t.normal = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    if (!t.normal) return;
    SDL_UpdateTexture(t.normal, nullptr, p.rgba.data(), p.width * 4);
    SDL_SetTextureScaleMode(t.normal, p.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    t.shown = ShownFrames(p);
}

SDL_Texture* SdlPlatform::MaskedTexture(Texture& t) {
    if (t.masked || !t.normal || !t.picture) return t.masked;
    const Picture& p = *t.picture;
    std::vector<std::uint8_t> cut(p.rgba);
    for (std::size_t i = 3; i < cut.size(); i += 4) cut[i] = cut[i] >= 128 ? 255 : 0;
    t.masked = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    if (!t.masked) return nullptr;
    SDL_UpdateTexture(t.masked, nullptr, cut.data(), p.width * 4);
    SDL_SetTextureScaleMode(t.masked, p.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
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
    font_.normal = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, fontPicture_.width,
                                     fontPicture_.height);
    if (!font_.normal) return false;
    SDL_UpdateTexture(font_.normal, nullptr, fontPicture_.rgba.data(), fontPicture_.width * 4);
    SDL_SetTextureScaleMode(font_.normal, SDL_ScaleModeNearest);
    return true;
}

// ---------------------------------------------------------------- drawing

bool SdlPlatform::ApplyBlend(SDL_Texture* t) {
    const DrawState& s = state_;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 a = AlphaByte(s.alpha);
    switch (s.blend) {
        case Blend::Mask:
            // Opaque or nothing: the texture's alpha is already cut to 0 or
            // 255; an overall alpha under one half hides the drawing.
            if (a < 128) return false;
            a = 255;
            break;
        case Blend::Alpha: break;
        case Blend::Add: mode = SDL_BLENDMODE_ADD; break;
    }
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureAlphaMod(t, a);
    SDL_SetTextureColorMod(t, ClampByte(s.r), ClampByte(s.g), ClampByte(s.b));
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
        if (FrameStats* st = ActiveStats()) st->Culled();
        return;
    }
    Texture& t = textures_[static_cast<std::size_t>(p.backendId)];
    SDL_Texture* tex = state_.blend == Blend::Mask ? MaskedTexture(t) : t.normal;
    if (!tex || !ApplyBlend(tex)) return;
    if (state_.rotation == 0.0f && state_.scaleX == 1.0f && state_.scaleY == 1.0f && x == std::floor(x) &&
        y == std::floor(y)) {
        // Upright, full size, on whole pixels: only the part of the cell that
        // shows. (Elsewhere a screen pixel can fall exactly between two of
        // the picture's, and which of them it takes depends on the corners of
        // the drawn rectangle; there the whole cell is drawn, as always.)
        const std::size_t f = static_cast<std::size_t>(frame);
        const ShownFrame s = f < t.shown.size() ? t.shown[f] : ShownFrame{{0, 0, p.cellW, p.cellH}, false};
        const SDL_Rect& part = s.part;
        if (part.w <= 0 || part.h <= 0) return;
        // Wholly opaque at full alpha, blending would give back the picture
        // itself: the renderer is spared reading what lies beneath.
        if (s.opaque && state_.blend != Blend::Add && AlphaByte(state_.alpha) == 255)
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        if (FrameStats* st = ActiveStats()) st->Copy(tex);
        const SDL_Rect src{p.CellX(frame) + part.x, p.CellY(frame) + part.y, part.w, part.h};
        const SDL_FRect dst{x + static_cast<float>(part.x), y + static_cast<float>(part.y), static_cast<float>(part.w),
                            static_cast<float>(part.h)};
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    if (FrameStats* st = ActiveStats()) st->Copy(tex);
    const SDL_Rect src{p.CellX(frame), p.CellY(frame), p.cellW, p.cellH};
    if (state_.rotation == 0.0f && w >= 0.0f && h >= 0.0f) {
        const SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyF(renderer_, tex, &src, &dst);
        return;
    }
    // Turned (and perhaps mirrored) about the picture's top-left corner.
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

// Colour and blend of rectangles and lines; false when nothing is drawn.
bool ShapeBlend(SDL_Renderer* r, const DrawState& s) {
    Uint8 a = AlphaByte(s.alpha);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    switch (s.blend) {
        case Blend::Mask:
            if (a < 128) return false;
            a = 255;
            mode = SDL_BLENDMODE_NONE;
            break;
        case Blend::Alpha: break;
        case Blend::Add: mode = SDL_BLENDMODE_ADD; break;
    }
    SDL_SetRenderDrawBlendMode(r, mode);
    SDL_SetRenderDrawColor(r, ClampByte(s.r), ClampByte(s.g), ClampByte(s.b), a);
    return true;
}

}  // namespace

void SdlPlatform::FillRect(float x, float y, float w, float h) {
    if (!renderer_ || !ShapeBlend(renderer_, state_)) return;
    const SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(renderer_, &r);
}

void SdlPlatform::DrawLine(float x1, float y1, float x2, float y2) {
    if (!renderer_ || !ShapeBlend(renderer_, state_)) return;
    SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
}

void SdlPlatform::DrawLines(std::span<const Line> lines) {
    if (!renderer_) return;
    if (!DrawRows(lines)) Platform::DrawLines(lines);
}

// Whole rows of one width (the scanlines over the picture), drawn as one
// rectangle through a one-pixel-wide texture that is opaque in the lit rows
// and clear in the others. The software renderer sets up every line on its
// own and fills it in blocks several rows high: 120 lines cost it more than
// the rest of the frame. Blended at the lines' colour and alpha, the clear
// rows keep what lies beneath exactly, and the lit ones come out as the lines
// would. False (nothing drawn) for anything else: lines that are not whole
// rows within the screen, rows of different widths or drawn twice, opaque drawing.
bool SdlPlatform::DrawRows(std::span<const Line> lines) {
    if (lines.size() < 2 || state_.blend == Blend::Mask) return false;
    const auto whole = [](float v) { return v == std::floor(v) && std::fabs(v) < 1e6f; };
    const float left = std::min(lines[0].x1, lines[0].x2), right = std::max(lines[0].x1, lines[0].x2);
    std::vector<std::uint8_t> lit(static_cast<std::size_t>(height_), 0);
    for (const Line& l : lines) {
        if (l.y1 != l.y2 || !whole(l.y1) || !whole(l.x1) || !whole(l.x2) || std::min(l.x1, l.x2) != left ||
            std::max(l.x1, l.x2) != right || l.y1 < 0.0f || l.y1 >= static_cast<float>(height_))
            return false;
        std::uint8_t& row = lit[static_cast<std::size_t>(l.y1)];
        if (row) return false;
        row = 1;
    }
    if (!rows_) {
        rows_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, height_);
        if (!rows_) return false;
        SDL_SetTextureScaleMode(rows_, SDL_ScaleModeNearest);
        rowsLit_.clear();
    }
    if (lit != rowsLit_) {
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(height_) * 4, 255);
        for (std::size_t y = 0; y < lit.size(); ++y) texels[y * 4 + 3] = lit[y] ? 255 : 0;
        if (SDL_UpdateTexture(rows_, nullptr, texels.data(), 4) != 0) return false;
        rowsLit_ = std::move(lit);
    }
    if (!ApplyBlend(rows_)) return true;
    if (FrameStats* st = ActiveStats()) st->Copy(rows_);
    const SDL_FRect dst{left, 0.0f, right - left + 1.0f, static_cast<float>(height_)};
    SDL_RenderCopyF(renderer_, rows_, nullptr, &dst);
    return true;
}

void SdlPlatform::DrawText(std::string_view text, float x, float y) {
    if (!renderer_ || !font_.normal) return;
    SDL_Texture* tex = state_.blend == Blend::Mask ? MaskedTexture(font_) : font_.normal;
    if (!tex || !ApplyBlend(tex)) return;
    const int perRow = fontPicture_.width / 8;
    float cx = x;
    for (const char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        if (c > 32 && c <= 127) {
            const SDL_Rect src{((c - 32) % perRow) * 8, ((c - 32) / perRow) * 16, 8, 16};
            const SDL_FRect dst{cx, y, 8.0f, 16.0f};
            if (FrameStats* st = ActiveStats()) st->Copy(tex);
            SDL_RenderCopyF(renderer_, tex, &src, &dst);
        }
        cx += 8.0f;
    }
}

void SdlPlatform::ScreenRect(SDL_Rect& out) const {
    int ow = width_, oh = height_;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Letterbox b = FitPicture(ow, oh, width_, height_);
    out = {b.x, b.y, b.w, b.h};
}

// The picture scaled into the window with black borders, presented; the
// drawing goes on into the 320 x 240 target.
void SdlPlatform::Present(SDL_Texture* picture) {
    SDL_Rect dst;
    SDL_SetRenderTarget(renderer_, nullptr);
    ScreenRect(dst);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
}

void SdlPlatform::Flip() {
    if (!renderer_) return;
    Present(target_);
    FrameStats* stats = ActiveStats();
    if (stats) stats->Presented();

    if (vsync_) {
        // Trust the vertical sync only if presenting really waits for it.
        if (++vsyncChecks_ == 30) {
            if (Now() - vsyncStart_ < 30 * kSecondNs / 90) vsync_ = false;
            schedule_.Restart(Now());
        }
        if (stats) stats->Resumed();
        return;
    }
    SleepUntil(schedule_.Next(Now()));
    if (stats) stats->Resumed();
}

bool SdlPlatform::ReadScreen(std::vector<std::uint8_t>& rgba) { return ReadTexture(target_, rgba); }

bool SdlPlatform::ReadGamePicture(std::vector<std::uint8_t>& rgba) {
    return ReadTexture(Paused() && pauseCopy_ ? pauseCopy_ : target_, rgba);
}

bool SdlPlatform::ReadTexture(SDL_Texture* t, std::vector<std::uint8_t>& rgba) {
    if (!renderer_ || !t) return false;
    rgba.assign(static_cast<std::size_t>(width_ * height_ * 4), 0);
    if (t != target_) SDL_SetRenderTarget(renderer_, t);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) == 0;
    if (t != target_) SDL_SetRenderTarget(renderer_, target_);
    return ok;
}

// ---------------------------------------------------------------- around the game

void SdlPlatform::SetPause(bool& reason, bool on) {
    const bool was = Paused();
    reason = on;
    if (Paused() == was) return;
    if (Paused()) {
        pauseTicks_ = SDL_GetTicks();
        if (MixerOpen()) {
            Mix_Pause(-1);
            Mix_PauseMusic();
        }
        // The picture the game left, kept apart: the paused display draws
        // over the target and it is put back before the game goes on.
        if (renderer_ && target_) {
            if (!pauseCopy_) {
                pauseCopy_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width_,
                                               height_);
                if (pauseCopy_) SDL_SetTextureBlendMode(pauseCopy_, SDL_BLENDMODE_NONE);
            }
            if (pauseCopy_) {
                SDL_SetRenderTarget(renderer_, pauseCopy_);
                SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, target_);
            }
        }
        return;
    }
    if (renderer_ && pauseCopy_) SDL_RenderCopy(renderer_, pauseCopy_, nullptr, nullptr);
    if (MixerOpen()) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
    pausedMs_ += SDL_GetTicks() - pauseTicks_;
    // Frames go on from now: none are made up for the time away.
    schedule_.Restart(Now());
    ticker_ = FrameTicker(Now());
}

void SdlPlatform::ShowPaused() {
    if (renderer_ && pauseCopy_) {
        SDL_RenderCopy(renderer_, pauseCopy_, nullptr, nullptr);
        // A dark band across the middle with the word on it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 176);
        const SDL_Rect band{0, height_ / 2 - 12, width_, 24};
        SDL_RenderFillRect(renderer_, &band);
        if (font_.normal) {
            SDL_SetTextureBlendMode(font_.normal, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(font_.normal, 255);
            SDL_SetTextureColorMod(font_.normal, 255, 255, 255);
            const char* word = "PAUSED";
            const int perRow = fontPicture_.width / 8;
            int x = (width_ - 8 * static_cast<int>(std::strlen(word))) / 2;
            for (const char* c = word; *c; ++c, x += 8) {
                const int i = static_cast<unsigned char>(*c) - 32;
                const SDL_Rect src{(i % perRow) * 8, (i / perRow) * 16, 8, 16};
                const SDL_Rect dst{x, height_ / 2 - 8, 8, 16};
                SDL_RenderCopy(renderer_, font_.normal, &src, &dst);
            }
        }
        Present(target_);
    }
    // Nothing moves: a few redraws a second are plenty.
    SleepUntil(Now() + kSecondNs / 30);
}

std::string SdlPlatform::SaveScreenshot() {
    std::vector<std::uint8_t> rgba;
    if (!ReadGamePicture(rgba)) {
        error_ = OneLine("cannot read the picture", SDL_GetError());
        return {};
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::string note;
    const std::string path = SaveScreenshotPng(rgba, width_, height_, local, UserFolders::FromEnvironment(), note, error_);
    if (!note.empty()) std::fprintf(stderr, "zavok: %s\n", note.c_str());
    return path;
}

// ---------------------------------------------------------------- time

std::int64_t SdlPlatform::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * kSecondNs + ts.tv_nsec;
}

void SdlPlatform::SleepUntil(std::int64_t t) const {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t / kSecondNs);
    ts.tv_nsec = static_cast<long>(t % kSecondNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void SdlPlatform::WaitFrameTimer() {
    const std::int64_t now = Now();
    const std::int64_t until = ticker_.WaitUntil(now);
    if (until > now) SleepUntil(until);
    ticker_.Returned(std::max(until, Now()));
    if (until > now)
        if (FrameStats* st = ActiveStats()) st->Resumed();  // the sleep is not the frame's work
}

// SDL's clock less the time spent paused: the game's timings go on where
// they stopped.
std::uint32_t SdlPlatform::Millis() { return (Paused() ? pauseTicks_ : SDL_GetTicks()) - pausedMs_; }

// ---------------------------------------------------------------- input

void SdlPlatform::OpenJoystick(int deviceIndex) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(deviceIndex)) {
        controller_ = SDL_GameControllerOpen(deviceIndex);
        if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
    }
    if (!joystick_) joystick_ = SDL_JoystickOpen(deviceIndex);
    if (!joystick_) return;
    joystickId_ = SDL_JoystickInstanceID(joystick_);
    input_.joyPresent = true;
    input_.joyButtons.fill(false);
    stick_.fill(0.0f);
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    if (controller_) {
        for (int b = 0; b < std::min(static_cast<int>(SDL_CONTROLLER_BUTTON_MAX), kJoyButtons); ++b)
            input_.joyButtons[static_cast<std::size_t>(b)] =
                SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)) != 0;
        stick_[0] = AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        stick_[1] = AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        dpad_[0] = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
        dpad_[1] = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
        dpad_[2] = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
        dpad_[3] = SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    } else {
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kJoyButtons);
        for (int b = 0; b < buttons; ++b)
            input_.joyButtons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(joystick_, b) != 0;
        const int axes = std::min(SDL_JoystickNumAxes(joystick_), 2);
        for (int a = 0; a < axes; ++a) stick_[static_cast<std::size_t>(a)] = AxisValue(SDL_JoystickGetAxis(joystick_, a));
        const Uint8 hat = SDL_JoystickNumHats(joystick_) > 0 ? SDL_JoystickGetHat(joystick_, 0) : SDL_HAT_CENTERED;
        dpad_[0] = (hat & SDL_HAT_LEFT) != 0;
        dpad_[1] = (hat & SDL_HAT_RIGHT) != 0;
        dpad_[2] = (hat & SDL_HAT_UP) != 0;
        dpad_[3] = (hat & SDL_HAT_DOWN) != 0;
    }
    UpdateJoyAxes();
}

void SdlPlatform::CloseJoystick() {
    if (controller_)
        SDL_GameControllerClose(controller_);  // closes its joystick too
    else if (joystick_)
        SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
    joystickId_ = -1;
    stick_.fill(0.0f);
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    input_.joyPresent = false;
    input_.joyButtons.fill(false);
    input_.joyAxes.fill(0.0f);
}

// The d-pad steers like the stick pushed fully.
void SdlPlatform::UpdateJoyAxes() {
    input_.joyAxes[0] = SteerValue(stick_[0], dpad_[0], dpad_[1]);
    input_.joyAxes[1] = SteerValue(stick_[1], dpad_[2], dpad_[3]);
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent& k) {
    const SDL_Scancode sc = k.keysym.scancode;
    const auto held = std::find(swallowed_.begin(), swallowed_.end(), sc);
    if (k.type == SDL_KEYDOWN) {
        if (k.repeat) return;
        const Hotkey h = HotkeyOf(k.keysym.sym, k.keysym.mod);
        if (h != Hotkey::None) {
            if (held == swallowed_.end()) swallowed_.push_back(sc);
            HandleHotkey(h);
            return;
        }
        if (held != swallowed_.end()) swallowed_.erase(held);  // its release was lost: a game key again
    } else if (held != swallowed_.end()) {
        swallowed_.erase(held);
        return;
    }
    const int code = VirtualKey(k.keysym.sym);
    if (code != 0) KeyEvent(code, k.type == SDL_KEYDOWN);
}

void SdlPlatform::HandleHotkey(Hotkey h) {
    switch (h) {
        case Hotkey::ToggleFullscreen: ToggleFullscreen(); break;
        case Hotkey::Screenshot: {
            const std::string path = SaveScreenshot();
            if (!path.empty()) {
                std::printf("%s\n", path.c_str());
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "zavok: no screenshot: %s\n", error_.c_str());
            }
            break;
        }
        case Hotkey::Pause: SetPause(userPaused_, !userPaused_); break;
        case Hotkey::None: break;
    }
}

void SdlPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: input_.quit = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: input_.quit = true; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (settings_.autopause) SetPause(focusPaused_, true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: SetPause(focusPaused_, false); break;
                    case SDL_WINDOWEVENT_RESIZED:
                        // Remembered for coming back from the full screen.
                        if (!Fullscreen() && e.window.data1 > 0 && e.window.data2 > 0) {
                            windowW_ = e.window.data1;
                            windowH_ = e.window.data2;
                        }
                        break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: HandleKey(e.key); break;
            case SDL_MOUSEBUTTONDOWN: MouseClick(e.button.button); break;
            case SDL_JOYDEVICEADDED:
                if (!joystick_) OpenJoystick(e.jdevice.which);
                break;
            case SDL_JOYDEVICEREMOVED:
                if (joystick_ && e.jdevice.which == joystickId_) {
                    CloseJoystick();
                    // Another pad still plugged in takes over.
                    for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i)
                        if (SDL_JoystickGetDeviceInstanceID(i) != e.jdevice.which) OpenJoystick(i);
                }
                break;
            case SDL_JOYAXISMOTION:
                if (!controller_ && e.jaxis.which == joystickId_ && e.jaxis.axis < 2) {
                    stick_[e.jaxis.axis] = AxisValue(e.jaxis.value);
                    UpdateJoyAxes();
                }
                break;
            case SDL_JOYHATMOTION:
                if (!controller_ && e.jhat.which == joystickId_ && e.jhat.hat == 0) {
                    dpad_[0] = (e.jhat.value & SDL_HAT_LEFT) != 0;
                    dpad_[1] = (e.jhat.value & SDL_HAT_RIGHT) != 0;
                    dpad_[2] = (e.jhat.value & SDL_HAT_UP) != 0;
                    dpad_[3] = (e.jhat.value & SDL_HAT_DOWN) != 0;
                    UpdateJoyAxes();
                }
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                if (!controller_ && e.jbutton.which == joystickId_ && e.jbutton.button < kJoyButtons)
                    input_.joyButtons[e.jbutton.button] = e.jbutton.state == SDL_PRESSED;
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (controller_ && e.caxis.which == joystickId_ && e.caxis.axis <= SDL_CONTROLLER_AXIS_LEFTY) {
                    stick_[e.caxis.axis] = AxisValue(e.caxis.value);
                    UpdateJoyAxes();
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (controller_ && e.cbutton.which == joystickId_) {
                    const bool down = e.cbutton.state == SDL_PRESSED;
                    if (e.cbutton.button < kJoyButtons) input_.joyButtons[e.cbutton.button] = down;
                    switch (e.cbutton.button) {
                        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dpad_[0] = down; break;
                        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dpad_[1] = down; break;
                        case SDL_CONTROLLER_BUTTON_DPAD_UP: dpad_[2] = down; break;
                        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dpad_[3] = down; break;
                        default: break;
                    }
                    UpdateJoyAxes();
                }
                break;
            default: break;
        }
    }
}

}  // namespace zavok
