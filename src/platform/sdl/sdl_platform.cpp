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
                        MeasureWindow();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED: MeasureWindow(); break;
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
