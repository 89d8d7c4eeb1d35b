// The JSON Lines dump of zavok-headless: one object per frame with the
// game's state at the end of the frame, and a last line when the program
// ends. Written through one buffer, so a long run costs little per frame.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace zavok {

class Game;
class HeadlessPlatform;

class DumpWriter {
public:
    explicit DumpWriter(std::FILE* out) : out_(out) { buf_.reserve(kFlushAt * 2); }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;
    ~DumpWriter() { Flush(); }

    // One frame: `screen` is the screen whose loop ran it; the sounds, the
    // stopped music and (with `draws`) the drawing are the platform's records
    // of this frame.
    void Frame(std::int64_t frame, const char* screen, Game& g, const HeadlessPlatform& pf, bool draws);
    void Exit(std::int64_t frame, int status);
    // False when the output could not be written.
    bool Flush();

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::FILE* out_;
    std::string buf_;
    bool failed_ = false;
};

}  // namespace zavok
