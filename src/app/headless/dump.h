// The JSON Lines dump of zavok-headless: one object per frame with the
// game's state at the end of the frame, and a last line when the program
// ends. Written straight into one raw buffer (a whole level with its drawing
// is some hundreds of megabytes of text), handed to the file when full.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace zavok {

class Game;
class HeadlessPlatform;

class DumpWriter {
public:
    explicit DumpWriter(std::FILE* out);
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
    // Whether a write has failed (the buffer is handed to the file when
    // full, so this shows within a frame or two), and the system's error.
    bool Failed() const { return failed_; }
    int Error() const { return error_; }

    // Makes room for `n` more bytes at `p`, handing what is written to the
    // file first if needed; returns where to go on writing.
    char* Room(char* p, std::size_t n) {
        return static_cast<std::size_t>(buf_.get() + size_ - p) >= n ? p : MoreRoom(p, n);
    }

private:
    static constexpr std::size_t kSize = 1 << 17;
    char* MoreRoom(char* p, std::size_t n);
    void Spill(char* p);
    void Fail() {
        failed_ = true;
        error_ = errno ? errno : EIO;
    }
    std::FILE* out_;
    std::unique_ptr<char[]> buf_;
    std::size_t size_ = kSize;
    char* p_;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace zavok
