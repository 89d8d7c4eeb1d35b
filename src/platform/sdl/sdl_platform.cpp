// Start-up and shut-down of SDL, pausing, screenshots and the clock. The
// window is in sdl_display.cpp, drawing in sdl_draw.cpp, input in
// sdl_input.cpp, sound in sdl_sound.cpp.
#include "platform/sdl/sdl_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/embedded.h"
#include "platform/printable.h"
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

namespace {

// What the libraries under SDL write on standard error while SDL starts
// (libwayland's complaint about XDG_RUNTIME_DIR when there is no display at
// all, for one), held back so that the program can say what went wrong
// first, in its own words.
class StderrHeld {
public:
    StderrHeld() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~StderrHeld() { Release(); }
    StderrHeld(const StderrHeld&) = delete;
    StderrHeld& operator=(const StderrHeld&) = delete;
    // Standard error back as it was, and what was written meanwhile (the
    // first few kilobytes of it).
    std::string Release() {
        std::string text;
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            text.resize(4096);
            const ssize_t n = pread(fileno(file_), text.data(), text.size(), 0);
            text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace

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
    StderrHeld held;
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
    startOutput_ = held.Release();
    if (!started) {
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
    if (!note.empty()) std::fprintf(stderr, "zavok: %s\n", Printable(note).c_str());
    return path;
}

void SdlPlatform::PrintLine(const std::string& line) {
    if (stdoutFailed_) return;
    const std::string text = Printable(line) + "\n";
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return;
    const int why = errno;
    stdoutFailed_ = true;
    std::fprintf(stderr, "zavok: cannot write to standard output%s%s\n", why ? ": " : "", why ? std::strerror(why) : "");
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
