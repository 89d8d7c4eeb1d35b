// What the window costs while it runs, kept when the program is started with
// `--stats FILE` and written to FILE at exit: the moment of the first picture
// on the screen, the time and the thread CPU time of every frame's own work,
// the process's CPU use and peak memory, and how many textured rectangles
// (and changes of texture between them) each frame handed to SDL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zavok {

class FrameStats {
public:
    FrameStats();
    // A stretch of frames, FIRST to LAST, also measured on its own; the
    // program ends after its last frame.
    void SetStretch(std::int64_t first, std::int64_t last) {
        stretchFirst_ = first;
        stretchLast_ = last;
    }
    // Around each frame of the game, counted from 1. FrameEnded is false
    // once the stretch's last frame has run: the program is to end.
    void FrameBegins(std::int64_t frame);
    bool FrameEnded(std::int64_t frame);

    // One textured rectangle handed to SDL; `texture` tells a change of texture.
    void Copy(const void* texture) {
        ++copies_;
        if (texture != lastTexture_) {
            ++switches_;
            lastTexture_ = texture;
        }
    }
    void Culled() { ++culled_; }
    // The frame's picture has just been presented.
    void Presented();
    // The pacing sleep after a present is over: the next frame's work begins.
    void Resumed();

    // The figures, as "name value" lines.
    std::string Report() const;
    bool Write(const std::string& path) const;

private:
    void ReportProcess(std::string& o) const;
    void ChooseFrames(std::string& o, std::size_t& from, std::size_t& span) const;
    void ReportFrames(std::string& o, std::size_t from, std::size_t span) const;
    struct Frame {
        std::int64_t work = 0;      // ns from the end of the last sleep to the present
        std::int64_t cpu = 0;       // thread CPU ns over the same stretch
        std::int64_t interval = 0;  // ns between this present and the one before
        std::uint32_t copies = 0, switches = 0, culled = 0;
    };
    std::int64_t start_ = 0;         // monotonic ns at the start
    std::int64_t firstPresent_ = 0;  // monotonic ns of the first present; 0 before it
    std::int64_t firstPresentRealtime_ = 0;
    std::int64_t workStart_ = 0, cpuStart_ = 0, lastPresent_ = 0;
    std::uint32_t copies_ = 0, switches_ = 0, culled_ = 0;
    const void* lastTexture_ = nullptr;
    std::vector<Frame> frames_;
    // The stretch: its frames, where its presents begin and end, and the
    // process's clocks and memory at its ends.
    std::int64_t stretchFirst_ = 0, stretchLast_ = 0;
    std::size_t stretchPresents_[2] = {0, 0};
    std::int64_t stretchWall_[2] = {0, 0}, stretchCpu_[2] = {0, 0};
    long stretchRssKib_ = 0, stretchAnonKib_ = 0, stretchPeakKib_ = 0;
    bool stretchDone_ = false;
};

}  // namespace zavok
