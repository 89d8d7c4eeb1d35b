// Start-up and shut-down of SDL, pausing, screenshots and the clock. The
// window is in sdl_display.cpp, drawing in sdl_draw.cpp, input in
// sdl_input.cpp, sound in sdl_sound.cpp.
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

std::string ErrorLine(const char* what, const char* detail) {
    std::string s = what;
    if (detail && *detail) {
        s += ": ";
        s += detail;
    }
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

SdlPlatform::~SdlPlatform() {
    CloseAudio();
    CloseJoystick();
    DestroyDisplay();
    if (videoUp_) SDL_Quit();
}

// ---------------------------------------------------------------- start-up

bool SdlPlatform::Init() {
    // Is OpenGL drawn by a graphics chip here? Asked beside the rest of the
    // start-up, and before SDL runs in this process.
    if (settings_.renderer == RendererChoice::Auto && !decided_) probe_.Start();
    // The OpenGL renderer; naming a driver turns batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Without OpenGL the window's surface is the display server's own memory,
    // never a texture of some accelerated renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        error_ = ErrorLine("cannot start the video system", SDL_GetError());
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
        KeepPausedPicture();
        return;
    }
    if (renderer_ && pauseCopy_) SDL_RenderCopy(renderer_, pauseCopy_, nullptr, nullptr);
    if (MixerOpen()) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
    pausedMs_ += SDL_GetTicks() - pauseTicks_;
    // Frames go on from now: none are made up for the time away.
    RestartPacing();
}

std::string SdlPlatform::SaveScreenshot() {
    std::vector<std::uint8_t> rgba;
    if (!ReadGamePicture(rgba)) {
        error_ = ErrorLine("cannot read the picture", SDL_GetError());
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
    if (!settings_.paced) return;
    const std::int64_t now = Now();
    const std::int64_t until = ticker_.WaitUntil(now);
    if (until > now) SleepUntil(until);
    ticker_.Returned(std::max(until, Now()));
    if (until > now)
        if (settings_.stats) settings_.stats->Resumed();  // the sleep is not the frame's work
}

// SDL's clock less the time spent paused: the game's timings go on where
// they stopped.
std::uint32_t SdlPlatform::Millis() { return (Paused() ? pauseTicks_ : SDL_GetTicks()) - pausedMs_; }

}  // namespace zavok
