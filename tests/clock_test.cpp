// The millisecond clock is a 32-bit count: after 24.8 days it no longer fits
// a signed 32-bit value, after 49.7 days it wraps to 0. What it times (the
// wing, the explosions, READY and GO <<) must go on the same whatever the
// clock read when the program started: through zavok-headless
// --clock-start, every frame's state and drawing is the same as at the
// usual start, but for the clock's own reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "headless_run.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;

// `frames` frames of a game started at `clockStart`: PLAY, then fire held
// from the level's first frame, so that enemies explode.
testing::CommandLines Play(std::uint32_t clockStart, int frames, const fs::path& dir) {
    {
        std::ofstream f(dir / "input.txt");
        f << "1 tap enter\n152 down space\n";
    }
    return testing::RunForLines("cd '" + dir.string() + "' && '" ZAVOK_HEADLESS_BIN
                                "' --input input.txt --draws --dump - --frames " +
                                std::to_string(frames) + " --clock-start " + std::to_string(clockStart));
}

// A dumped frame without the clock's reading.
std::string WithoutMs(const std::string& line) {
    static const std::regex ms(",\"ms\":[0-9]+,");
    return std::regex_replace(line, ms, ",", std::regex_constants::format_first_only);
}

class ClockStart : public ::testing::Test {
protected:
    void SetUp() override {
        std::string d = (fs::temp_directory_path() / "zavok-clock-XXXXXX").string();
        ASSERT_NE(mkdtemp(d.data()), nullptr);
        dir_ = d;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ClockStart, WhateverTheClockReadsAtStartTheGamePlaysAndShowsTheSame) {
    constexpr int kFrames = 700;
    const testing::CommandLines usual = Play(1000, kFrames, dir_);
    ASSERT_EQ(usual.status, 0);
    ASSERT_EQ(usual.lines.size(), static_cast<std::size_t>(kFrames));
    // The usual game shows what the clock times: the wing flapping, READY
    // and GO <<, explosions running through their frames and going.
    std::string all;
    for (const std::string& l : usual.lines) all += l;
    for (const char* shown : {"\"wingFrame\":3", "\"explosions\":[{\"x\"", "\"frame\":8}"}) {
        EXPECT_NE(all.find(shown), std::string::npos) << shown;
    }

    const std::uint32_t starts[] = {
        2147483000u,  // explosions met after the clock passes 2^31
        2147481000u,  // the wing, at the level's start
        2147480132u,  // the level starts 1 s before 2^31: READY and GO << across it
        2147483647u,  // 2^31 - 1
        4294966000u,  // the level's start and its first explosions across 2^32
        4294960000u,
        4294967295u,  // the clock wraps to 0 at the first flip
    };
    for (const std::uint32_t start : starts) {
        SCOPED_TRACE(start);
        const testing::CommandLines r = Play(start, kFrames, dir_);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.lines.size(), usual.lines.size());
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            const std::string got = WithoutMs(r.lines[i]), want = WithoutMs(usual.lines[i]);
            if (got == want) continue;
            std::size_t at = 0;
            while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
            const std::size_t from = at < 80 ? 0 : at - 80;
            FAIL() << "frame " << i + 1 << " differs:\n  got  ..." << got.substr(from, 200) << "\n  want ..."
                   << want.substr(from, 200);
        }
    }
}

}  // namespace
}  // namespace zavok
