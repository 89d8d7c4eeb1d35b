// The real platform: an SDL2 window drawn with the OpenGL renderer (or, on a
// machine whose OpenGL runs on the processor, SDL's software renderer), sound
// through SDL2_mixer, keyboard, mouse and the first joypad. Around the game
// it also keeps what belongs to the program rather than to the play: the
// window's size and full screen, pausing, screenshots. Those are worked by
// hotkeys (F11, Alt+Enter, F12, Pause) that never reach the game's input.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/pacing.h"
#include "platform/sdl/sound_mix.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/soft_screen.h"

namespace zavok {

class FrameStats;

// "what: detail" on one line (SDL's errors can span several).
std::string ErrorLine(const char* what, const char* detail);

// Windows virtual-key code of an SDL key; 0 for keys the game has no code for.
int VirtualKey(SDL_Keycode key);
// A raw joystick axis value as -1..1: the two extremes map exactly to -1 and 1.
float AxisValue(Sint16 raw);
// A stick's value with the d-pad's pair of directions on the same axis: a
// pressed direction is full deflection; both or neither leave the stick.
float SteerValue(float stick, bool minus, bool plus);

// What a frame of a picture shows: the box (in the cell's own coordinates)
// around its pixels that are not wholly transparent, one pixel wider all
// round for a smoothed picture, empty for a frame with nothing to show; and
// whether every pixel of the cell is wholly opaque (never for a smoothed
// picture). One per frame.
struct ShownFrame {
    SDL_Rect part;
    bool opaque;
};
std::vector<ShownFrame> ShownFrames(const Picture& p);

// What the program puts between the player's keys and buttons and the
// game's input (the player's own bindings): given each key (as its
// virtual-key code) and pad button as it goes down or up, it tells the game
// what it likes. Without one, the keys and buttons reach the game as they are.
class InputRouter {
public:
    virtual ~InputRouter() = default;
    virtual void Key(int code, bool down, InputState& game) = 0;
    virtual void Button(int button, bool down, InputState& game) = 0;
    // A mouse button at (x, y) of the picture; true when the program took it.
    virtual bool Click(int /*x*/, int /*y*/) { return false; }
    // The settings key (F1, Pause) was pressed; true when the program took
    // it (without a taker, Pause pauses).
    virtual bool SettingsKey() { return false; }
};

// The program's own actions, worked by keys the game never sees.
enum class Hotkey { None, ToggleFullscreen, Screenshot, Pause };
// The hotkey a key press stands for (F11, Alt+Enter, F12, Pause or F1).
Hotkey HotkeyOf(SDL_Keycode key, Uint16 mod);

// What the program's options ask of the platform.
struct SdlSettings {
    int scale = 0;           // window size as a multiple of the picture; 0: what fits the desktop
    bool autopause = true;   // pause while the window has lost the focus
    RendererChoice renderer = RendererChoice::Auto;
    bool paced = true;       // false: no sleeping between frames (tests run the game as fast as it goes;
                             // a web page's frame loop is paced by the browser)
    bool resizable = true;   // false: the window keeps its size (a web page sizes the canvas itself)
    // OpenGL draws straight into a window of the picture's own size, with no
    // picture of its own to copy into it (a web page's canvas, which the
    // browser scales: there, switching to a picture of one's own and back
    // waits every frame for the drawing to be done).
    bool direct = false;
    FrameStats* stats = nullptr;  // what the window costs, counted while it runs; null: not counted
};

class SdlPlatform : public Platform {
public:
    SdlPlatform() = default;
    explicit SdlPlatform(const SdlSettings& settings) : settings_(settings) {}
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL's video, timer, event and joystick parts, then sound. False
    // (with Error() set) when the video system cannot start; a machine
    // without a sound device runs silent.
    bool Init();
    const std::string& Error() const { return error_; }
    // What the libraries under SDL wrote on standard error while the video
    // system started, held back for the program to show after its own word
    // on the start (an empty string when they said nothing).
    const std::string& StartOutput() const { return startOutput_; }
    bool AudioOpen() const { return audioOpen_; }
    // The mixer is still there: a device lost or closed under the game
    // leaves the game running silent.
    bool MixerOpen() const { return audioOpen_ && Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

    void SetCaption(const char* caption) override;
    void HideCursor() override;
    bool OpenDisplay(int width, int height, int depth) override;

    void Clear() override;
    void DrawImage(const Picture& p, int frame, float x, float y) override;
    void FillRect(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawLines(std::span<const Line> lines) override;
    void DrawText(std::string_view text, float x, float y) override;
    void Flip() override;

    void WaitFrameTimer() override;
    std::uint32_t Millis() override;

    // Moves the pending system events into the game's input state. The
    // hotkeys are carried out here and only the other keys reach the game,
    // through the router when there is one (it must outlive its use).
    void PumpEvents();
    void SetInputRouter(InputRouter* router) { router_ = router; }
    // The loudness of the music and of the effects, 0 to 100 per cent of
    // their own (what the mixer puts out; 50 is about -6 dB).
    void SetVolumes(int musicPercent, int effectsPercent);

    // ---- around the game ----
    // While paused the game is not stepped; sound, the millisecond clock
    // and the frame schedule stand still.
    bool Paused() const { return userPaused_ || focusPaused_ || hiddenPaused_; }
    void SetPaused(bool paused) { SetPause(userPaused_, paused); }
    // Nobody can see the game (a web page's tab in the background): it
    // waits, silent, until it is shown again.
    void SetHidden(bool hidden) { SetPause(hiddenPaused_, hidden); }
    // One frame of the paused display: the last picture with "PAUSED" over
    // it, then (when paced) a sleep of about a frame.
    void ShowPaused();
    // The same with a panel of lines over the picture in place of the word:
    // a title, the lines (`chosen` marked) and a note under them.
    void ShowPanel(std::string_view title, const std::vector<std::string>& lines, int chosen, std::string_view note);
    // Where ShowPanel puts line `i`: its top edge, and the height of a line.
    static constexpr int kPanelTop = 24, kPanelLine = 16;
    // The window's size as a multiple of the picture; 0: what fits the
    // desktop. On the full screen it is the size to come back to.
    void SetWindowScale(int scale);
    bool Fullscreen() const;
    void ToggleFullscreen();
    // Saves the picture as a PNG in the pictures or the home folder; the
    // path, or empty on failure (Error() says why).
    std::string SaveScreenshot();
    // A line for whoever reads standard output (a screenshot's path), with
    // its control characters escaped. A standard output that cannot be
    // written (a closed pipe, a full disk) is said once on standard error,
    // and the game goes on.
    void PrintLine(const std::string& line);

    // Makes the texture of a picture that was built by hand (LoadPicture
    // does this for the embedded ones).
    void UploadPicture(Picture& p) override;

    // The 320 x 240 picture drawn so far, as RGBA bytes, row by row.
    bool ReadScreen(std::vector<std::uint8_t>& rgba);
    // The picture the game last presented (while paused: without "PAUSED").
    bool ReadGamePicture(std::vector<std::uint8_t>& rgba);

    SDL_Window* Window() const { return window_; }
    // Once the display is open: whether SDL's software renderer draws, and
    // the choice in words ("software (OpenGL here is llvmpipe ...)").
    bool SoftwareRenderer() const { return software_; }
    const std::string& RendererReason() const { return rendererReason_; }

protected:
    void LoadSoundData(SoundId id, const Sound& s) override;
    PlaybackId StartPlayback(SoundId id) override;
    void EndPlayback(PlaybackId playback) override;

private:
    struct Texture {
        SDL_Texture* normal = nullptr;
        SDL_Texture* masked = nullptr;  // alpha cut at 128 to 0 or 255, made on first use
        const Picture* picture = nullptr;
        // Per frame: only the part shown is drawn, an opaque one without blending.
        std::vector<ShownFrame> shown;
    };
    // A picture drawn upright at another size: its cells scaled once.
    struct Scaled {
        const Picture* from = nullptr;
        float scaleX = 1.0f, scaleY = 1.0f;
        Picture picture;  // no frames when the scaled cells are not whole pixels
    };
    struct Chunk {
        Mix_Chunk* chunk = nullptr;  // an effect, decoded whole
        Mix_Music* music = nullptr;  // a looping Ogg, streamed from its bytes as it plays
        bool looping = false;
        // The shortest time from one heard start of the effect to the next,
        // in sample frames (0: none); and when (on the mixer's clock) the
        // last heard one began.
        std::uint64_t gapFrames = 0;
        std::optional<std::uint64_t> lastStart;
    };

    bool ApplyBlend(SDL_Texture* t);  // false: nothing is to be drawn
    void DrawGlyphs(SDL_Texture* tex, std::string_view text, float x, int y, FrameStats* stats);
    bool DrawRows(std::span<const Line> lines);
    const Picture* ScaledPicture(const Picture& p);
    void DrawUpright(const Picture& p, int frame, float x, float y);
    void DrawTurned(SDL_Texture* tex, const SDL_Rect& src, float x, float y, float w, float h);
    SDL_Texture* MakeTexture(const Picture& p, const std::uint8_t* rgba);
    void DestroyDisplay();
    bool MakeRenderer(int depth);
    void KeepPausedPicture();
    SDL_Texture* MaskedTexture(Texture& t);
    bool MakeFont();
    void OpenAudio();
    void CloseAudio();
    int ChannelFor(SoundId id);
    bool MakeWindow(int depth);
    bool FindExactMode(SDL_DisplayMode& out) const;
    bool EnterExactMode(const SDL_DisplayMode& mode);
    void SetVsync(bool fullscreen);
    void Present();
    void MeasureWindow();
    int WindowFactor(int asked);
    void HandleClick(const SDL_MouseButtonEvent& e);
    void SetPause(bool& reason, bool on);
    void RestartPacing();
    void HandleKey(const SDL_KeyboardEvent& key);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void HandleJoyEvent(const SDL_Event& e);
    void SetHat(Uint8 hat);
    void SetButton(int button, bool down);
    void HandleHotkey(Hotkey h);
    void OpenJoystick(int deviceIndex);
    void CloseJoystick();
    void UpdateJoyAxes();
    void ScreenRect(SDL_Rect& out) const;
    std::int64_t Now() const;
    void SleepUntil(std::int64_t t) const;

    SdlSettings settings_;
    std::string error_;
    std::string startOutput_;    // standard error while SDL started
    bool stdoutFailed_ = false;  // standard output could not be written: said once
    bool scaleFitTold_ = false;  // a scale too large for the desktop has been said
    std::string caption_ = "ZAVOK";
    bool videoUp_ = false;
    bool audioOpen_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;     // the picture (OpenGL; the software renderer draws into soft_)
    SoftScreen soft_;
    GlProbe probe_;
    bool decided_ = false, software_ = false;
    std::string rendererReason_;
    int realW_ = 0, realH_ = 0;         // the window's size on the screen; 0: as SDL has it
    SDL_Texture* pauseCopy_ = nullptr;  // the game's picture while paused
    std::vector<std::uint8_t> pausePixels_;
    SDL_Texture* rows_ = nullptr;       // one pixel wide, a screen high: the rows DrawRows lights
    std::vector<std::uint8_t> rowsLit_;  // what rows_ holds: 1 for a row that is lit
    std::vector<std::uint8_t> rowsWanted_;  // the rows of the lines being drawn
    int width_ = 320, height_ = 240;
    int windowW_ = 640, windowH_ = 480;  // the window's size when it is not on the full screen
    bool fullscreenRefresh60_ = false;   // the desktop keeps 60 Hz: vertical sync on the full screen
    std::vector<Texture> textures_;
    std::deque<Scaled> scaled_;  // a deque, so that the pictures stay where they are
    Texture font_;
    Picture fontPicture_;

    std::deque<Chunk> chunks_;  // by SoundId; a deque, so that growing it moves nothing
    SoundMix mix_;

    SDL_Joystick* joystick_ = nullptr;
    SDL_GameController* controller_ = nullptr;  // set when SDL knows the pad's layout
    SDL_JoystickID joystickId_ = -1;
    std::array<float, 2> stick_{};              // the stick alone, before the d-pad
    bool dpad_[4] = {};                         // left, right, up, down

    InputRouter* router_ = nullptr;
    int musicVolume_ = MIX_MAX_VOLUME, effectsVolume_ = MIX_MAX_VOLUME;
    std::vector<SDL_Scancode> swallowed_;  // hotkeys held down: their release is swallowed too
    bool userPaused_ = false, focusPaused_ = false, hiddenPaused_ = false;
    std::uint32_t pauseTicks_ = 0;  // SDL's clock when the pause began
    std::uint32_t pausedMs_ = 0;    // time spent paused, left out of the millisecond clock

    FrameSchedule schedule_;
    FrameTicker ticker_;
    std::int64_t tickerStart_ = 0;  // the schedule's start the ticker keeps step with
    bool vsync_ = false;
    int vsyncChecks_ = 0;
    std::int64_t vsyncStart_ = 0;
};

}  // namespace zavok
