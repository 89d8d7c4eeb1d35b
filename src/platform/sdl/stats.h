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
    // Takes `--stats FILE` (or `--stats=FILE`) out of the command line, so
    // that the other options are read as before. False with a message when
    // FILE is missing.
    static bool TakeOption(int& argc, char** argv, std::string& path, std::string& error);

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
};

// The program's statistics, or null when nobody asked for them.
FrameStats* ActiveStats();
void SetActiveStats(FrameStats* stats);

}  // namespace zavok
