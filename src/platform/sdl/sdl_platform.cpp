#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include "platform/embedded.h"

namespace zavok {

namespace {

constexpr int kMixChannels = 32;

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

float AxisValue(Sint16 raw) {
    if (raw == SDL_JOYSTICK_AXIS_MIN) return -1.0f;
    if (raw == SDL_JOYSTICK_AXIS_MAX) return 1.0f;
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

SdlPlatform::~SdlPlatform() {
    for (Chunk& c : chunks_)
        if (c.decoding.valid()) c.decoding.wait();
    if (audioOpen_) {
        Mix_HaltChannel(-1);
        for (Chunk& c : chunks_)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    CloseJoystick();
    for (Texture& t : textures_) {
        if (t.normal) SDL_DestroyTexture(t.normal);
        if (t.masked) SDL_DestroyTexture(t.masked);
    }
    if (font_.normal) SDL_DestroyTexture(font_.normal);
    if (font_.masked) SDL_DestroyTexture(font_.masked);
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
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 && SDL_NumJoysticks() > 0) OpenJoystick(0);
    OpenAudio();
    return true;
}

void SdlPlatform::OpenAudio() {
    // Apart from the rest: without a sound device the game plays silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&audioFrequency_, &audioFormat_, &audioChannels_);
    Mix_AllocateChannels(kMixChannels);
    channelGeneration_.assign(kMixChannels, 0);
    channelStarted_.assign(kMixChannels, 0);
    audioOpen_ = true;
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
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    target_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    width_ = width;
    height_ = height;

    SDL_DisplayMode desktop{};
    const bool haveDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    Uint32 flags = 0;
    int winW = width, winH = height;
    if (depth == 0) {
        // A window scaled up by a whole factor that fits the desktop, with
        // some room left for the panels and the title bar.
        int k = 2;
        if (haveDesktop) k = std::clamp(std::min(desktop.w / width, (desktop.h - 64) / height), 1, 3);
        winW = width * k;
        winH = height * k;
    } else {
        // The desktop's own mode, the picture scaled and letterboxed: a mode
        // switch is never relied on.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH, flags);
    if (!window_) {
        error_ = OneLine("cannot open the display", SDL_GetError());
        return false;
    }

    // In full screen the display's vertical sync paces the flips, if it
    // keeps 60 Hz; everywhere else the flip sleeps to its own schedule.
    vsync_ = depth != 0 && haveDesktop && desktop.refresh_rate >= 59 && desktop.refresh_rate <= 61;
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

// ---------------------------------------------------------------- pictures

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
    Texture& t = textures_[static_cast<std::size_t>(p.backendId)];
    SDL_Texture* tex = state_.blend == Blend::Mask ? MaskedTexture(t) : t.normal;
    if (!tex || !ApplyBlend(tex)) return;
    const SDL_Rect src{p.CellX(frame), p.CellY(frame), p.cellW, p.cellH};
    const float w = static_cast<float>(p.cellW) * state_.scaleX;
    const float h = static_cast<float>(p.cellH) * state_.scaleY;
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
            SDL_RenderCopyF(renderer_, tex, &src, &dst);
        }
        cx += 8.0f;
    }
}

void SdlPlatform::ScreenRect(SDL_Rect& out) const {
    int ow = width_, oh = height_;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const int k = std::min(ow / width_, oh / height_);
    if (k >= 1) {
        out.w = width_ * k;
        out.h = height_ * k;
    } else if (ow * height_ < oh * width_) {  // smaller than the picture: fit it
        out.w = ow;
        out.h = ow * height_ / width_;
    } else {
        out.h = oh;
        out.w = oh * width_ / height_;
    }
    out.x = (ow - out.w) / 2;
    out.y = (oh - out.h) / 2;
}

void SdlPlatform::Flip() {
    if (!renderer_) return;
    SDL_Rect dst;
    SDL_SetRenderTarget(renderer_, nullptr);
    ScreenRect(dst);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);

    if (vsync_) {
        // Trust the vertical sync only if presenting really waits for it.
        if (++vsyncChecks_ == 30) {
            if (Now() - vsyncStart_ < 30 * kSecondNs / 90) vsync_ = false;
            schedule_.Restart(Now());
        }
        return;
    }
    SleepUntil(schedule_.Next(Now()));
}

bool SdlPlatform::ReadScreen(std::vector<std::uint8_t>& rgba) {
    if (!renderer_) return false;
    rgba.assign(static_cast<std::size_t>(width_ * height_ * 4), 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) == 0;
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
}

std::uint32_t SdlPlatform::Millis() { return SDL_GetTicks(); }

// ---------------------------------------------------------------- input

void SdlPlatform::OpenJoystick(int deviceIndex) {
    SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
    if (!j) return;
    joystick_ = j;
    joystickId_ = SDL_JoystickInstanceID(j);
    input_.joyPresent = true;
    input_.joyButtons.fill(false);
    input_.joyAxes.fill(0.0f);
    const int buttons = std::min(SDL_JoystickNumButtons(j), kJoyButtons);
    for (int b = 0; b < buttons; ++b) input_.joyButtons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(j, b) != 0;
    const int axes = std::min(SDL_JoystickNumAxes(j), 2);
    for (int a = 0; a < axes; ++a) input_.joyAxes[static_cast<std::size_t>(a)] = AxisValue(SDL_JoystickGetAxis(j, a));
}

void SdlPlatform::CloseJoystick() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    joystickId_ = -1;
    input_.joyPresent = false;
    input_.joyButtons.fill(false);
    input_.joyAxes.fill(0.0f);
}

void SdlPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: input_.quit = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) input_.quit = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const int code = VirtualKey(e.key.keysym.sym);
                if (code != 0) KeyEvent(code, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN: MouseClick(e.button.button); break;
            case SDL_JOYDEVICEADDED:
                if (!joystick_) OpenJoystick(e.jdevice.which);
                break;
            case SDL_JOYDEVICEREMOVED:
                if (joystick_ && e.jdevice.which == joystickId_) CloseJoystick();
                break;
            case SDL_JOYAXISMOTION:
                if (e.jaxis.which == joystickId_ && e.jaxis.axis < 2)
                    input_.joyAxes[e.jaxis.axis] = AxisValue(e.jaxis.value);
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                if (e.jbutton.which == joystickId_ && e.jbutton.button < kJoyButtons)
                    input_.joyButtons[e.jbutton.button] = e.jbutton.state == SDL_PRESSED;
                break;
            default: break;
        }
    }
}

}  // namespace zavok
