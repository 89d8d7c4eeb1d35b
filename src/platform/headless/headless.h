// The platform without a window: no display, no sound device, no real clock.
// Waiting for the frame timer returns at once; the millisecond clock moves
// only at a flip; drawing and sounds are recorded so that tests and the
// headless runner can read them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"
#include "platform/platform.h"

namespace zavok {

struct DrawOp {
    enum Kind : std::uint8_t { Clear, Image, Rect, Line, Text, Flip } kind = Clear;
    const Picture* picture = nullptr;  // image (pictures live as long as the game)
    std::string text;                  // text
    int frame = 0;
    float x = 0, y = 0, x2 = 0, y2 = 0;  // rect: x2, y2 = width, height
    DrawState state;
    DrawOp() = default;
    explicit DrawOp(Kind k) : kind(k) {}
    // The picture's embedded file, or the text.
    std::string_view Name() const {
        return kind == Image && picture ? std::string_view(picture->name) : std::string_view(text);
    }
};

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(std::uint32_t clockStart = 1000) : clockStart_(clockStart) {}

    void SetCaption(const char* caption) override { caption_ = caption; }
    void HideCursor() override { cursorHidden_ = true; }
    bool OpenDisplay(int width, int height, int depth) override;

    void Clear() override {
        if (recordDraws) Record(DrawOp::Clear);
    }
    void DrawImage(const Picture& p, int frame, float x, float y) override;
    void FillRect(float x, float y, float w, float h) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void DrawText(std::string_view text, float x, float y) override;
    void Flip() override;

    void WaitFrameTimer() override {}
    std::uint32_t Millis() override;

    // ---- what a test or the runner reads ----
    bool recordDraws = true;
    std::vector<DrawOp> draws;            // since the last TakeFrame
    std::vector<std::string> started;     // names of playbacks started
    std::vector<std::string> stopped;     // names of remembered playbacks stopped
    std::uint64_t flips = 0;
    const std::string& Caption() const { return caption_; }
    bool CursorHidden() const { return cursorHidden_; }
    bool DisplayOpen() const { return displayOpen_; }
    // Forgets what was recorded (draws, sounds), as between two frames.
    void TakeFrame() {
        draws.clear();
        started.clear();
        stopped.clear();
    }
    // Playbacks still sounding (looping music stays until stopped).
    std::vector<std::string> Playing() const;

    // Moves the clock by hand (tests of the millisecond timers).
    void AdvanceClock(std::uint32_t ms) { extraMs_ += ms; }

protected:
    void UploadPicture(Picture&) override {}
    void LoadSoundData(SoundId, const Sound&) override {}
    PlaybackId StartPlayback(SoundId id) override;
    void EndPlayback(PlaybackId playback) override;

private:
    // A new drawing at the end of the list, in the current state.
    DrawOp& Record(DrawOp::Kind k) {
        DrawOp& op = draws.emplace_back(k);
        op.state = state_;
        return op;
    }
    std::uint32_t clockStart_;
    std::uint32_t extraMs_ = 0;
    std::string caption_;
    bool cursorHidden_ = false;
    bool displayOpen_ = false;
    PlaybackId nextPlayback_ = 1;
    std::map<PlaybackId, SoundId> playing_;
};

}  // namespace zavok
