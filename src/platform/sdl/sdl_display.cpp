// The window: opening it with the renderer chosen for the machine, the full
// screen, and showing the finished 320 x 240 picture in it.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/stats.h"
#include "platform/sdl/window_size.h"

namespace zavok {

namespace {

// A picture's textures go with the renderer; the picture stays, to be
// uploaded again when a display opens.
void DropTextures(SDL_Texture*& normal, SDL_Texture*& masked) {
    if (normal) SDL_DestroyTexture(normal);
    if (masked) SDL_DestroyTexture(masked);
    normal = masked = nullptr;
}

}  // namespace

void SdlPlatform::DestroyDisplay() {
    for (Texture& t : textures_) DropTextures(t.normal, t.masked);
    DropTextures(font_.normal, font_.masked);
    if (pauseCopy_) SDL_DestroyTexture(pauseCopy_);
    if (rows_) SDL_DestroyTexture(rows_);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    soft_.Close();
    if (window_) SDL_DestroyWindow(window_);
    pauseCopy_ = nullptr;
    rows_ = nullptr;
    rowsLit_.clear();
    target_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool SdlPlatform::OpenDisplay(int width, int height, int depth) {
    if (!videoUp_) {
        error_ = "cannot open the display: the video system is not running";
        return false;
    }
    DestroyDisplay();  // a second opening starts from nothing
    width_ = width;
    height_ = height;
    if (!decided_) {
        const RendererDecision d = DecideRenderer(settings_.renderer, probe_.Started() ? probe_.Finish() : GlProbeResult{});
        software_ = d.software;
        rendererReason_ = d.reason;
        decided_ = true;
    }

    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    // The window: scaled up by a whole factor, the one asked for or the
    // largest up to 3 that fits the desktop with some room left for the
    // panels and the title bar.
    const int k = WindowFactor(settings_.scale);
    windowW_ = width * k;
    windowH_ = height * k;
    fullscreenRefresh60_ = haveDesktop && desktop.refresh_rate >= 59 && desktop.refresh_rate <= 61;
    if (!MakeWindow(depth) || !MakeRenderer(depth)) {
        error_ = ErrorLine("cannot open the display", SDL_GetError());
        DestroyDisplay();
        return false;
    }

    // Pictures loaded before the display existed get their textures now.
    for (Texture& t : textures_) {
        const Picture* p = t.picture;
        t.picture = nullptr;
        if (p) UploadPicture(const_cast<Picture&>(*p));
    }
    MakeFont();

    ResetDrawState();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderClear(renderer_);
    MeasureWindow();
    RestartPacing();
    vsyncChecks_ = 0;
    vsyncStart_ = Now();
    return true;
}

// The renderer, and for OpenGL the 320 x 240 picture it draws into. Where
// OpenGL cannot be had after all, the software renderer on a window made
// afresh without it.
bool SdlPlatform::MakeRenderer(int depth) {
    // In full screen the display's vertical sync paces the flips, if it
    // keeps 60 Hz; everywhere else the flip sleeps to its own schedule.
    vsync_ = Fullscreen() && fullscreenRefresh60_;
    if (!software_) {
        const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (renderer_ && settings_.direct) return true;
        if (renderer_)
            target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (target_) {
            SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
            return true;
        }
        rendererReason_ = ErrorLine("software (OpenGL failed", SDL_GetError()) + ")";
        DestroyDisplay();
        software_ = true;
        if (!MakeWindow(depth)) return false;
    }
    vsync_ = false;  // the software renderer cannot wait for the display
    renderer_ = soft_.Open(width_, height_);
    return renderer_ != nullptr;
}

bool SdlPlatform::MakeWindow(int depth) {
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // Made for OpenGL from the start, as the renderer wants it: otherwise
    // SDL replaces the window with a new one when the renderer is made (a
    // window that comes and goes at start-up). For the software renderer, or
    // without OpenGL, a plain one.
    const auto create = [&](int w, int h, Uint32 extra) {
        const Uint32 flags = (settings_.resizable ? SDL_WINDOW_RESIZABLE : 0) | extra;
        SDL_Window* made =
            software_ ? nullptr : SDL_CreateWindow(caption_.c_str(), centred, centred, w, h, flags | SDL_WINDOW_OPENGL);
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

// The window's size as a multiple of the picture: the one asked for, or the
// largest up to 3 that fits the desktop with some room left for the panels
// and the title bar.
int SdlPlatform::WindowFactor(int asked) {
    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    if (asked <= 0) return haveDesktop ? std::clamp(std::min(desktop.w / width_, (desktop.h - 64) / height_), 1, 3) : 2;
    if (!haveDesktop) return asked;
    // A window larger than the desktop could not be seen whole, and would
    // cost its full size in memory and drawing all the same.
    const int k = FittingScale(asked, width_, height_, desktop.w, desktop.h);
    if (k != asked && !scaleFitTold_) {
        std::fprintf(stderr,
                     "zavok: a window at scale %d (%d x %d) does not fit the desktop (%d x %d); it opens at scale %d\n",
                     asked, width_ * asked, height_ * asked, desktop.w, desktop.h, k);
        scaleFitTold_ = true;
    }
    return k;
}

void SdlPlatform::SetWindowScale(int scale) {
    settings_.scale = scale;
    windowW_ = width_ * WindowFactor(scale);
    windowH_ = height_ * WindowFactor(scale);
    if (window_ && !Fullscreen()) {
        SDL_SetWindowSize(window_, windowW_, windowH_);
        MeasureWindow();
    }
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
    MeasureWindow();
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
    RestartPacing();
}

// Asked again whenever the window may have changed (opened, switched,
// resized, uncovered): the display server's answer is a round trip.
void SdlPlatform::MeasureWindow() {
    realW_ = realH_ = 0;
    int w = 0, h = 0;
    if (window_ && RealWindowSize(window_, w, h)) {
        realW_ = w;
        realH_ = h;
    }
    soft_.Invalidate();
}

// Where the picture goes in OpenGL's output: scaled and centred in the part
// of the output that is really on the screen. Where the window is smaller
// than SDL takes it to be, that part is the output's bottom-left corner
// (OpenGL counts from the bottom).
void SdlPlatform::ScreenRect(SDL_Rect& out) const {
    int ow = width_, oh = height_;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const int rw = realW_ > 0 ? std::min(realW_, ow) : ow, rh = realH_ > 0 ? std::min(realH_, oh) : oh;
    const Letterbox b = FitPicture(rw, rh, width_, height_);
    out = {b.x, b.y + (oh - rh), b.w, b.h};
}

// The picture scaled into the window with black borders, presented; the
// drawing goes on into the 320 x 240 picture.
void SdlPlatform::Present() {
    if (software_) {
        soft_.Present(window_, realW_ > 0 ? realW_ : INT_MAX, realH_ > 0 ? realH_ : INT_MAX);
        return;
    }
    if (!target_) {  // drawn straight into the window
        SDL_RenderPresent(renderer_);
        return;
    }
    SDL_Rect dst;
    SDL_SetRenderTarget(renderer_, nullptr);
    ScreenRect(dst);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
}

void SdlPlatform::Flip() {
    if (!renderer_) return;
    Present();
    FrameStats* const stats = settings_.stats;
    if (stats) stats->Presented();

    if (vsync_) {
        // Trust the vertical sync only if presenting really waits for it.
        if (++vsyncChecks_ == 30) {
            if (Now() - vsyncStart_ < 30 * kSecondNs / 90) vsync_ = false;
            RestartPacing();
        }
        if (stats) stats->Resumed();
        return;
    }
    if (settings_.paced) {
        SleepUntil(schedule_.Next(Now()));
        // A schedule that started again (the frame was late) takes the
        // frame timer along.
        if (schedule_.Start() != tickerStart_) {
            tickerStart_ = schedule_.Start();
            ticker_ = FrameTicker::InStepWith(tickerStart_);
        }
    }
    if (stats) stats->Resumed();
}

// The flip's schedule from now, and the frame timer in step with it.
void SdlPlatform::RestartPacing() {
    schedule_.Restart(Now());
    tickerStart_ = schedule_.Start();
    ticker_ = FrameTicker::InStepWith(tickerStart_);
}

bool SdlPlatform::ReadScreen(std::vector<std::uint8_t>& rgba) {
    if (!renderer_) return false;
    rgba.assign(static_cast<std::size_t>(width_ * height_ * 4), 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) == 0;
}

bool SdlPlatform::ReadGamePicture(std::vector<std::uint8_t>& rgba) {
    if (Paused() && !pausePixels_.empty()) {
        rgba = pausePixels_;
        return true;
    }
    return ReadScreen(rgba);
}

// The picture the game left, kept apart while paused: the paused display
// draws over it, and it is put back before the game goes on.
void SdlPlatform::KeepPausedPicture() {
    pausePixels_.clear();
    if (!renderer_ || !ReadScreen(pausePixels_)) {
        pausePixels_.clear();
        return;
    }
    if (!pauseCopy_) {
        pauseCopy_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
        if (pauseCopy_) SDL_SetTextureBlendMode(pauseCopy_, SDL_BLENDMODE_NONE);
    }
    if (pauseCopy_) SDL_UpdateTexture(pauseCopy_, nullptr, pausePixels_.data(), width_ * 4);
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
            constexpr std::string_view word = "PAUSED";
            const int x = (width_ - 8 * static_cast<int>(word.size())) / 2;
            // Not the game's drawing: left out of the statistics.
            DrawGlyphs(font_.normal, word, static_cast<float>(x), height_ / 2 - 8, nullptr);
        }
        Present();
    }
    // Nothing moves: a few redraws a second are plenty.
    if (settings_.paced) SleepUntil(Now() + kSecondNs / 30);
}

void SdlPlatform::ShowPanel(std::string_view title, const std::vector<std::string>& lines, int chosen,
                            std::string_view note) {
    if (renderer_ && pauseCopy_) {
        SDL_RenderCopy(renderer_, pauseCopy_, nullptr, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 208);
        const SDL_Rect panel{0, 0, width_, height_};
        SDL_RenderFillRect(renderer_, &panel);
        if (chosen >= 0 && chosen < static_cast<int>(lines.size())) {
            SDL_SetRenderDrawColor(renderer_, 200, 80, 40, 200);
            const SDL_Rect bar{0, kPanelTop + kPanelLine * chosen, width_, kPanelLine};
            SDL_RenderFillRect(renderer_, &bar);
        }
        if (font_.normal) {
            SDL_SetTextureBlendMode(font_.normal, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(font_.normal, 255);
            auto text = [&](std::string_view t, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
                SDL_SetTextureColorMod(font_.normal, r, g, b);
                DrawGlyphs(font_.normal, t, static_cast<float>(x), y, nullptr);  // left out of the statistics
            };
            text(title, (width_ - 8 * static_cast<int>(title.size())) / 2, 4, 255, 200, 55);
            for (std::size_t i = 0; i < lines.size(); ++i)
                text(lines[i], 4, kPanelTop + kPanelLine * static_cast<int>(i), 255, 255, 255);
            text(note, 4, height_ - kPanelLine - 2, 255, 230, 150);
        }
        Present();
    }
    if (settings_.paced) SleepUntil(Now() + kSecondNs / 30);
}

}  // namespace zavok
