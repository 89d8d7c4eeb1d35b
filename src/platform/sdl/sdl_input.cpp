// Keyboard, mouse, the first joypad and the window's own events, turned into
// the game's input. The program's hotkeys are carried out here and never
// reach the game.
#include <algorithm>
#include <cstdio>

#include "platform/printable.h"
#include "platform/sdl/sdl_platform.h"

namespace zavok {

// Every event enters through PumpEvents, which hands it by type to a handler, and the handlers
// write input_ either directly or through router_ when one is set. Key presses are tried as
// hotkeys first and then turned into virtual-key codes. The pad's stick and d-pad are kept apart
// in stick_ and dpad_ and merged by UpdateJoyAxes, which therefore has to follow a change to
// either. joystickId_ picks out the events of the one open pad, and controller_ decides which of
// SDL's two families of pad events is listened to.
int VirtualKey(SDL_Keycode key) {
    // The ranges work by offset because both sides run without gaps: SDLK_c is two past SDLK_a and
    // gives 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    // SDL puts keypad 0 after keypad 9, so it cannot join this range and has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
    // SDL numbers F13 to F24 apart from F1 to F12, though the virtual codes run on: F12 gives 123
    // and F13 gives 124.
    if (key >= SDLK_F13 && key <= SDLK_F24) return 124 + (key - SDLK_F13);
    switch (key) {
        // The keys of the punctuation, as the usual codes of a US keyboard name them.
        case SDLK_SEMICOLON: return 186;
        case SDLK_EQUALS: return 187;
        case SDLK_COMMA: return 188;
        case SDLK_MINUS: return 189;
        case SDLK_PERIOD: return 190;
        case SDLK_SLASH: return 191;
        case SDLK_BACKQUOTE: return 192;
        case SDLK_LEFTBRACKET: return 219;
        case SDLK_BACKSLASH: return 220;
        case SDLK_RIGHTBRACKET: return 221;
        case SDLK_QUOTE: return 222;
        case SDLK_LESS: return 226;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_PERIOD: return 110;
        case SDLK_KP_DIVIDE: return 111;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_PRINTSCREEN: return 44;
        case SDLK_LGUI: return 91;
        case SDLK_RGUI: return 92;
        case SDLK_APPLICATION: return 93;
        case SDLK_NUMLOCKCLEAR: return 144;
        case SDLK_SCROLLLOCK: return 145;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN: case SDLK_KP_ENTER: return vk::Enter;
        // Left and right share one code, so nothing after this can tell them apart.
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
        // 0 means "no code"; HandleKey takes it as the sign to try the key's place instead.
        default: return 0;
    }
}

float SteerValue(float stick, bool minus, bool plus) {
    // Equal flags cover both "neither" and "both". With the stick at 0.3, minus alone gives -1,
    // and both together give 0.3.
    if (minus == plus) return stick;
    return minus ? -1.0f : 1.0f;
}

Hotkey HotkeyOf(SDL_Keycode key, Uint16 mod) {
    switch (key) {
        case SDLK_F11: return Hotkey::ToggleFullscreen;
        case SDLK_RETURN:
        // Enter without Alt has to come out as None, or HandleKey would keep it from the game.
        case SDLK_KP_ENTER: return (mod & KMOD_ALT) ? Hotkey::ToggleFullscreen : Hotkey::None;
        case SDLK_F12: return Hotkey::Screenshot;
        case SDLK_PAUSE:
        case SDLK_F1: return Hotkey::Pause;
        default: return Hotkey::None;
    }
}

float AxisValue(Sint16 raw) {
    // The raw range is lopsided, -32768 to 32767, so the division alone would give slightly less
    // than -1 at the low end.
    if (raw == SDL_JOYSTICK_AXIS_MIN) return -1.0f;
    if (raw == SDL_JOYSTICK_AXIS_MAX) return 1.0f;
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

namespace {

// The d-pad's directions in the order of SdlPlatform::dpad_: left, right, up, down.
constexpr SDL_GameControllerButton kDpadButtons[4] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                                      SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN};
// SetHat pairs index d here with dpad_[d], so the order must stay the same as that of
// kDpadButtons.
constexpr Uint8 kHatDirections[4] = {SDL_HAT_LEFT, SDL_HAT_RIGHT, SDL_HAT_UP, SDL_HAT_DOWN};

}  // namespace

// Expects no pad to be open, since the handles are overwritten. When the device cannot be opened,
// input_ keeps its state without a pad.
void SdlPlatform::OpenJoystick(int deviceIndex) {
    // Init falls back to the plain joystick part when the controller part will not start, hence
    // the first test.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(deviceIndex)) {
        controller_ = SDL_GameControllerOpen(deviceIndex);
        if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
    }
    // Reached for a pad of unknown layout, and also when opening it as a controller failed.
    if (!joystick_) joystick_ = SDL_JoystickOpen(deviceIndex);
    if (!joystick_) return;
    // Later events name the pad by this instance ID, not by the device index it was opened with.
    joystickId_ = SDL_JoystickInstanceID(joystick_);
    input_.joyPresent = true;
    // The state is cleared and then read from the device, so a button or stick already held counts
    // at once and not only from its next change.
    input_.joyButtons.fill(false);
    stick_.fill(0.0f);
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    if (controller_) {
        for (int b = 0; b < std::min(static_cast<int>(SDL_CONTROLLER_BUTTON_MAX), kJoyButtons); ++b)
            input_.joyButtons[static_cast<std::size_t>(b)] =
                SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)) != 0;
        stick_[0] = AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        stick_[1] = AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        for (std::size_t d = 0; d < 4; ++d) dpad_[d] = SDL_GameControllerGetButton(controller_, kDpadButtons[d]) != 0;
    } else {
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), kJoyButtons);
        for (int b = 0; b < buttons; ++b)
            input_.joyButtons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(joystick_, b) != 0;
        // stick_ has room for two axes; one the device lacks stays at the 0 set above.
        const int axes = std::min(SDL_JoystickNumAxes(joystick_), 2);
        for (int a = 0; a < axes; ++a) stick_[static_cast<std::size_t>(a)] = AxisValue(SDL_JoystickGetAxis(joystick_, a));
        SetHat(SDL_JoystickNumHats(joystick_) > 0 ? SDL_JoystickGetHat(joystick_, 0) : SDL_HAT_CENTERED);
    }
    UpdateJoyAxes();
}

// Also called by the destructor with no pad open; then the handles are null and only the state is
// reset.
void SdlPlatform::CloseJoystick() {
    if (controller_)
        SDL_GameControllerClose(controller_);  // closes its joystick too
    else if (joystick_)
        SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
    // No pad has the ID -1, so late events of the closed one match nothing.
    joystickId_ = -1;
    stick_.fill(0.0f);
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    input_.joyPresent = false;
    input_.joyButtons.fill(false);
    input_.joyAxes.fill(0.0f);
}

// A pad without a known layout has its d-pad as a hat.
void SdlPlatform::SetHat(Uint8 hat) {
    // The hat is a set of bits, so a diagonal sets two directions: up and left together give true,
    // false, true, false.
    for (std::size_t d = 0; d < 4; ++d) dpad_[d] = (hat & kHatDirections[d]) != 0;
}

// The d-pad steers like the stick pushed fully.
void SdlPlatform::UpdateJoyAxes() {
    // stick_ is left as it is, so letting go of the d-pad brings back the stick's own position.
    input_.joyAxes[0] = SteerValue(stick_[0], dpad_[0], dpad_[1]);
    input_.joyAxes[1] = SteerValue(stick_[1], dpad_[2], dpad_[3]);
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent& k) {
    const SDL_Scancode sc = k.keysym.scancode;
    // Looked up by place, not by symbol or modifiers: after Alt+Enter, Alt may come up first, and
    // Enter's release would no longer look like a hotkey.
    const auto held = std::find(swallowed_.begin(), swallowed_.end(), sc);
    if (k.type == SDL_KEYDOWN) {
        // A held key repeats its press; without this, holding F11 would keep switching the full
        // screen.
        if (k.repeat) return;
        const Hotkey h = HotkeyOf(k.keysym.sym, k.keysym.mod);
        if (h != Hotkey::None) {
            // At most one entry per key, because a release erases just one.
            if (held == swallowed_.end()) swallowed_.push_back(sc);
            HandleHotkey(h);
            return;
        }
        if (held != swallowed_.end()) swallowed_.erase(held);  // its release was lost: a game key again
    } else if (held != swallowed_.end()) {
        // The game never saw the press, so it is not told of the release either.
        swallowed_.erase(held);
        return;
    }
    int code = VirtualKey(k.keysym.sym);
    // A key whose symbol has no code (a letter of another alphabet) by its
    // place on the keyboard.
    if (code == 0) code = VirtualKey(SDL_GetKeyFromScancode(sc));
    // SDL_GetKeyFromScancode follows the current layout and may again give a letter without a
    // code. The place then counts as on a US keyboard: the key where Q sits there gives 'Q'.
    if (code == 0 && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) code = 'A' + (sc - SDL_SCANCODE_A);
    if (code == 0) return;
    if (router_)
        router_->Key(code, k.type == SDL_KEYDOWN, input_);
    else
        KeyEvent(code, k.type == SDL_KEYDOWN);
}

void SdlPlatform::SetButton(int button, bool down) {
    // The number comes straight from the event, and a pad may have more buttons than the array
    // holds.
    if (button < 0 || button >= kJoyButtons) return;
    if (router_)
        router_->Button(button, down, input_);
    else
        input_.joyButtons[static_cast<std::size_t>(button)] = down;
}

void SdlPlatform::HandleHotkey(Hotkey h) {
    switch (h) {
        case Hotkey::ToggleFullscreen: ToggleFullscreen(); break;
        case Hotkey::Screenshot: {
            const std::string path = SaveScreenshot();
            if (!path.empty()) PrintLine(path);
            else std::fprintf(stderr, "zavok: no screenshot: %s\n", Printable(error_).c_str());
            break;
        }
        case Hotkey::Pause:
            // The router is asked first, and the pause is switched only when it declines. Only the
            // player's own reason changes, so the game stays paused while another one holds.
            if (!router_ || !router_->SettingsKey()) SetPause(userPaused_, !userPaused_);
            break;
        case Hotkey::None: break;
    }
}

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: input_.quit = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (settings_.autopause) SetPause(focusPaused_, true);
            break;
        // Only the focus reason is lifted: a game the player paused stays paused when the window
        // comes back.
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetPause(focusPaused_, false); break;
        case SDL_WINDOWEVENT_RESIZED:
            // Remembered for coming back from the full screen.
            if (!Fullscreen() && e.data1 > 0 && e.data2 > 0) {
                windowW_ = e.data1;
                windowH_ = e.data2;
            }
            MeasureWindow();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: MeasureWindow(); break;
        default: break;
    }
}

// The first joypad: plugged in, pulled out, moved, pressed. A pad SDL knows
// the layout of speaks through the controller events, any other through the
// joystick ones.
void SdlPlatform::HandleJoyEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_JOYDEVICEADDED:
            // For this event `which` is a device index; in the others it is the instance ID.
            if (!joystick_) OpenJoystick(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            if (joystick_ && e.jdevice.which == joystickId_) {
                // Closing comes first because it makes joystick_ null, which the loop below needs
                // to run at all. It also resets joystickId_, so the loop compares with the event's
                // own ID.
                CloseJoystick();
                // Another pad still plugged in takes over.
                for (int i = 0; i < SDL_NumJoysticks() && !joystick_; ++i)
                    if (SDL_JoystickGetDeviceInstanceID(i) != e.jdevice.which) OpenJoystick(i);
            }
            break;
        case SDL_JOYAXISMOTION:
            // SDL sends joystick events for a controller too; testing controller_ here and in the
            // controller cases keeps one movement from counting twice. The axis limit is the size
            // of stick_.
            if (!controller_ && e.jaxis.which == joystickId_ && e.jaxis.axis < 2) {
                stick_[e.jaxis.axis] = AxisValue(e.jaxis.value);
                UpdateJoyAxes();
            }
            break;
        case SDL_JOYHATMOTION:
            if (!controller_ && e.jhat.which == joystickId_ && e.jhat.hat == 0) {
                SetHat(e.jhat.value);
                UpdateJoyAxes();
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (!controller_ && e.jbutton.which == joystickId_) SetButton(e.jbutton.button, e.jbutton.state == SDL_PRESSED);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // The left stick's axes are 0 and 1 and index stick_ directly; the right stick and the
            // triggers come after them and are left out.
            if (controller_ && e.caxis.which == joystickId_ && e.caxis.axis <= SDL_CONTROLLER_AXIS_LEFTY) {
                stick_[e.caxis.axis] = AxisValue(e.caxis.value);
                UpdateJoyAxes();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (controller_ && e.cbutton.which == joystickId_) {
                const bool down = e.cbutton.state == SDL_PRESSED;
                // A d-pad press counts both as a button, which the router may redirect, and as a
                // direction, which reaches the axes without it.
                SetButton(e.cbutton.button, down);
                for (std::size_t d = 0; d < 4; ++d)
                    if (e.cbutton.button == kDpadButtons[d]) dpad_[d] = down;
                UpdateJoyAxes();
            }
            break;
        default: break;
    }
}

// A click goes to the program when it wants it (at the place in the
// picture it lands on), else to the game.
void SdlPlatform::HandleClick(const SDL_MouseButtonEvent& e) {
    if (router_ && renderer_) {
        SDL_Rect r{};
        ScreenRect(r);
        // The window's coordinates in the renderer's output (they differ on a high-density screen).
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        // Multiplied before dividing, since these are whole numbers and 100 / 640 would be 0. In a
        // window 640 wide with an output of 1280, x 100 becomes 200; with the picture filling that
        // width, 200 * 320 / 1280 gives 50.
        const int ox = ww > 0 ? e.x * ow / ww : e.x, oy = wh > 0 ? e.y * oh / wh : e.y;
        // A click beside the picture is offered too, with coordinates below 0 or past its size, so
        // the router has to check the range.
        if (r.w > 0 && r.h > 0 && router_->Click((ox - r.x) * width_ / r.w, (oy - r.y) * height_ / r.h)) return;
    }
    MouseClick(e.button);
}

void SdlPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Only a flag is set, and the rest of the queue is still read.
            case SDL_QUIT: input_.quit = true; break;
            case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: HandleKey(e.key); break;
            case SDL_MOUSEBUTTONDOWN: HandleClick(e.button); break;
            // Mouse releases and other unhandled types end up here too, and HandleJoyEvent ignores
            // them.
            default: HandleJoyEvent(e); break;
        }
    }
}

}  // namespace zavok
