// The one narrow interface between the game and the outside world: drawing,
// pictures, sound, input, clock and the embedded files. The game never
// sees SDL; a backend (sdl/ or headless/) fills in the virtual parts.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"

namespace zavok {

enum class Blend : std::uint8_t { Mask, Alpha, Add };

// Global drawing state: stays in force for every later drawing, across frames
// and screens, until changed.
struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1.0f;  // kept in 0..1
    Blend blend = Blend::Mask;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;  // degrees, clockwise on screen, about the picture's top-left corner
};

// A line from (x1, y1) to (x2, y2), both ends included.
struct Line {
    float x1, y1, x2, y2;
};

// Virtual-key codes the game uses.
namespace vk {
constexpr int Enter = 13, Esc = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40, P = 80;
}

// Milliseconds from `stamp` to `now`, both readings of the 32-bit
// millisecond clock: right across its wrap-around (every 49.7 days) and the
// point where it no longer fits a signed 32-bit value (24.8 days).
constexpr std::uint32_t MillisSince(std::uint32_t now, std::uint32_t stamp) { return now - stamp; }

constexpr int kKeyCount = 256;
constexpr int kJoyButtons = 32;

// What the player did, as one value a frame: the game is given one at the
// start of each frame and learns of the outside world from nothing else.
// The platform gathers it from its events between two frames.
struct InputState {
    std::array<bool, kKeyCount> held{};
    std::array<int, kKeyCount> presses{};  // since the last frame: a key going down, or a tap
    // The key went down or up since the last frame: its held state was set
    // (and is set anew in the game, which may have let go of it meanwhile).
    std::array<bool, kKeyCount> keySet{};
    std::array<int, 8> mousePresses{};  // since the last frame; index 1 = left button
    bool joyPresent = false;
    std::array<bool, kJoyButtons> joyButtons{};
    std::array<float, 2> joyAxes{};  // x, y in -1..1
    bool quit = false;               // the system asked the program to close
    std::uint32_t ms = 0;            // the millisecond clock as the frame begins

    // The joypad as the game reads it: nothing held and centred while there is none.
    bool JoyButtonDown(int button) const;
    float JoyAxis(int axis) const;  // 0 = x, 1 = y

    // The events that make it up.
    void KeyEvent(int key, bool down);  // held or released; going down counts a press
    void TapKey(int key) { if (key >= 0 && key < kKeyCount) ++presses[static_cast<std::size_t>(key)]; }
    void MouseClick(int button) { if (button >= 0 && button < 8) ++mousePresses[static_cast<std::size_t>(button)]; }
    // The frame has taken what came since the last: counts and marks start again.
    void NextFrame();
};

using SoundId = int;     // >= 0 once loaded
using PlaybackId = int;  // 0 = none

class Platform {
public:
    virtual ~Platform() = default;

    // ---- embedded files: the game registers names with their bytes ----
    void RegisterEmbedded(std::string name, std::span<const std::uint8_t> bytes);
    // A read-only view of a registered file's bytes; empty when unknown.
    std::span<const std::uint8_t> OpenEmbedded(std::string_view name) const;

    // ---- display ----
    virtual void SetCaption(const char* caption) = 0;
    virtual void HideCursor() = 0;
    // Opens the 320 x 240 display; depth 0 = window, 16 = full screen.
    // Also puts the drawing state into its opening values. False on failure.
    virtual bool OpenDisplay(int width, int height, int depth) = 0;

    // ---- drawing state ----
    const DrawState& State() const { return state_; }
    void SetColour(int r, int g, int b) { state_.r = r; state_.g = g; state_.b = b; }
    void SetAlpha(float a) { state_.alpha = a > 1.0f ? 1.0f : (a < 0.0f ? 0.0f : a); }
    void SetBlend(Blend b) { state_.blend = b; }
    void SetScale(float sx, float sy) { state_.scaleX = sx; state_.scaleY = sy; }
    void SetRotation(float degrees) { state_.rotation = degrees; }

    // ---- drawing (under the drawing state) ----
    virtual void Clear() = 0;
    virtual void DrawImage(const Picture& p, int frame, float x, float y) = 0;
    virtual void FillRect(float x, float y, float w, float h) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;  // end point included
    // The same as drawing each line in turn; a backend may hand them over at once.
    virtual void DrawLines(std::span<const Line> lines) {
        for (const Line& l : lines) DrawLine(l.x1, l.y1, l.x2, l.y2);
    }
    virtual void DrawText(std::string_view text, float x, float y) = 0; // built-in 8 x 16 font
    virtual void Flip() = 0;  // present, paced to 60 frames a second

    // ---- pictures ----
    // Decodes a registered PNG, cuts it and makes its masks. The picture lives
    // as long as the platform. Null when the file is missing or not a PNG.
    const Picture* LoadPicture(std::string_view name, int cellW, int cellH, int firstCell, int count,
                               bool masking, bool filtering);

    // ---- sound ----
    SoundId LoadSound(std::string_view name, bool looping);
    PlaybackId PlaySound(SoundId id);  // a fresh playback, may overlap others
    void StopPlayback(PlaybackId playback);
    const std::string& SoundName(SoundId id) const { return sounds_[static_cast<std::size_t>(id)].name; }

    // ---- input ----
    // The input since the last call, with the clock, for the next frame;
    // counts and marks start again from nothing.
    InputState TakeInput();
    // What the backend holds now, as the events left it.
    bool KeyDown(int key) const { return key >= 0 && key < kKeyCount && input_.held[static_cast<std::size_t>(key)]; }
    bool JoyButtonDown(int button) const { return input_.JoyButtonDown(button); }
    float JoyAxis(int axis) const { return input_.JoyAxis(axis); }
    bool QuitRequested() const { return input_.quit; }
    InputState& Input() { return input_; }

    // Backends feed input through these.
    void KeyEvent(int key, bool down) { input_.KeyEvent(key, down); }
    void TapKey(int key) { input_.TapKey(key); }
    void MouseClick(int button) { input_.MouseClick(button); }

    // ---- time ----
    virtual void WaitFrameTimer() = 0;
    virtual std::uint32_t Millis() = 0;

protected:
    struct Sound {
        std::string name;
        bool looping = false;
        std::span<const std::uint8_t> bytes;
    };
    virtual void UploadPicture(Picture& p) = 0;  // make the backend's texture
    virtual void LoadSoundData(SoundId id, const Sound& s) = 0;
    virtual PlaybackId StartPlayback(SoundId id) = 0;
    virtual void EndPlayback(PlaybackId playback) = 0;
    void ResetDrawState() { state_ = DrawState{}; }

    DrawState state_;
    InputState input_;
    std::vector<Sound> sounds_;

private:
    struct Registered {
        std::string name;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<Registered> embedded_;
    std::deque<Picture> pictures_;  // stable addresses
};

}  // namespace zavok
