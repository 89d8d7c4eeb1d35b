// The real platform: an SDL2 window drawn with the OpenGL renderer, sound
// through SDL2_mixer, keyboard, mouse and the first joypad.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/pacing.h"

namespace zavok {

// Windows virtual-key code of an SDL key; 0 for keys the game has no code for.
int VirtualKey(SDL_Keycode key);
// A raw joystick axis value as -1..1: the two extremes map exactly to -1 and 1.
float AxisValue(Sint16 raw);

class SdlPlatform : public Platform {
public:
    SdlPlatform() = default;
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL's video, timer, event and joystick parts, then sound. False
    // (with Error() set) when the video system cannot start; a machine
    // without a sound device runs silent.
    bool Init();
    const std::string& Error() const { return error_; }
    bool AudioOpen() const { return audioOpen_; }

    void SetCaption(const char* caption) override;
    void HideCursor() override;
    bool OpenDisplay(int width, int height, int depth) override;

    void Clear() override;
    void DrawImage(const Picture& p, int frame, float x, float y) override;
    void FillRect(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawText(std::string_view text, float x, float y) override;
    void Flip() override;

    void WaitFrameTimer() override;
    std::uint32_t Millis() override;

    // Moves the pending system events into the input state.
    void PumpEvents();

    // Makes the texture of a picture that was built by hand (LoadPicture
    // does this for the embedded ones).
    void UploadPicture(Picture& p) override;

    // The 320 x 240 picture drawn so far, as RGBA bytes, row by row.
    bool ReadScreen(std::vector<std::uint8_t>& rgba);
    SDL_Window* Window() const { return window_; }

protected:
    void LoadSoundData(SoundId id, const Sound& s) override;
    PlaybackId StartPlayback(SoundId id) override;
    void EndPlayback(PlaybackId playback) override;

private:
    struct Texture {
        SDL_Texture* normal = nullptr;
        SDL_Texture* masked = nullptr;  // alpha cut at 128 to 0 or 255, made on first use
        const Picture* picture = nullptr;
    };
    struct Chunk {
        Mix_Chunk* chunk = nullptr;
        std::vector<std::uint8_t> pcm;  // the samples of a decoded Ogg; the chunk points into them
        std::future<std::vector<std::uint8_t>> decoding;  // an Ogg still being decoded
        bool looping = false;
    };
    Mix_Chunk* Ready(Chunk& c);  // the chunk, once its decoding has finished

    bool ApplyBlend(SDL_Texture* t);  // false: nothing is to be drawn
    SDL_Texture* MaskedTexture(Texture& t);
    bool MakeFont();
    void OpenAudio();
    void OpenJoystick(int deviceIndex);
    void CloseJoystick();
    void ScreenRect(SDL_Rect& out) const;
    std::int64_t Now() const;
    void SleepUntil(std::int64_t t) const;

    std::string error_;
    std::string caption_ = "ZAVOK";
    bool videoUp_ = false;
    bool audioOpen_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int width_ = 320, height_ = 240;
    std::vector<Texture> textures_;
    Texture font_;
    Picture fontPicture_;

    std::deque<Chunk> chunks_;  // by SoundId; a deque, so that growing it moves nothing
    std::vector<std::uint32_t> channelGeneration_;  // bumped at every playback started on a channel
    std::vector<std::uint64_t> channelStarted_;     // when (in playbacks) each channel's playback began
    std::uint64_t playbacksStarted_ = 0;
    int audioFrequency_ = 0, audioChannels_ = 0;
    Uint16 audioFormat_ = 0;

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID joystickId_ = -1;

    FrameSchedule schedule_;
    FrameTicker ticker_;
    bool vsync_ = false;
    int vsyncChecks_ = 0;
    std::int64_t vsyncStart_ = 0;
};

}  // namespace zavok
