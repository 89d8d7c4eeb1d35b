// Faults of the world outside the game, met through the real game code on the
// headless platform: a best-score file that is missing, short, long, a
// folder, unreadable or unwritable; a crash while the file is replaced; the
// window closed on any screen; a machine that stalls for seconds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless_run.h"
#include "platform/headless/headless.h"
#include "platform/sdl/pacing.h"
#include "shell/game.h"
#include "shell/scores.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// "Scores.dat" in the working directory, as the world offers it: reading or
// saving may be made to fail as no permission or a full disk would (the real
// faults, which root cannot meet, are in score_file_test.cpp).
class OutsideWorld : public ScoreFile {
public:
    bool failReads = false;   // an unreadable file
    bool failWrites = false;  // a full disk, a read-only folder
    int offers = 0;
    ScoreReading Read() override {
        if (failReads) return {ScoreReading::Unreadable, 0, "cannot open it (Permission denied)"};
        return ScoreFile::Read();
    }
    ScoreSaving Offer(std::int32_t score) override {
        ++offers;
        if (failWrites) return {true, false, "cannot write it (No space left on device)"};
        return ScoreFile::Offer(score);
    }
};

// A fresh, empty working folder for each test, removed afterwards.
class WorkDir {
public:
    WorkDir() {
        old_ = fs::current_path();
        std::string d = (fs::temp_directory_path() / "zavok-faults-XXXXXX").string();
        if (mkdtemp(d.data())) dir_ = d;
        fs::current_path(dir_);
    }
    ~WorkDir() {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& Path() const { return dir_; }

private:
    fs::path old_, dir_;
};

void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::optional<Bytes> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f || fs::is_directory(p)) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

Bytes LittleEndian(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

// A game on the faulty platform, played by keys from the title to GAME OVER
// with the given score, then on to the title.
struct PlayedGame {
    HeadlessPlatform pf;
    OutsideWorld scores;
    Game g{pf, GameOptions{0, 1, &scores}};

    void ToGameOver(std::int32_t score) {
        ASSERT_TRUE(g.Startup(g.pf.Millis()));
        pf.TapKey(vk::Enter);
        for (int i = 0; i < 200 && g.flow.screen != Screen::Level; ++i) ASSERT_TRUE(g.Step(g.pf.TakeInput()));
        ASSERT_EQ(g.flow.screen, Screen::Level);
        g.run.score = score;
        pf.TapKey(vk::Esc);
        ASSERT_TRUE(g.Step(g.pf.TakeInput()));
        ASSERT_EQ(g.flow.screen, Screen::GameOver);
    }
    void ToTitle() {
        ASSERT_TRUE(g.Step(g.pf.TakeInput()));
        EXPECT_EQ(g.flow.screen, Screen::GameOver) << "stays until Space";
        pf.TapKey(vk::Space);
        ASSERT_TRUE(g.Step(g.pf.TakeInput()));
        EXPECT_EQ(g.flow.screen, Screen::Title);
    }
};

// ---- the best-score file ----

TEST(BestScoreFaults, WhateverTheFileTheGameReachesGameOverAndTheTitle) {
    struct Case {
        const char* what;
        std::optional<Bytes> file;  // none: no file
        bool fileIsFolder, oldTmpIsFolder, failReads, failWrites;
        std::int32_t score;
        std::int32_t shown;          // BEST SCORE
        std::optional<Bytes> after;  // the file afterwards (none: no file, or still a folder)
        bool says;                   // one line on stderr
    } cases[] = {
        {"missing", std::nullopt, false, false, false, false, 700, 700, LittleEndian(700), false},
        {"missing, score 0", std::nullopt, false, false, false, false, 0, 0, std::nullopt, false},
        {"empty", Bytes{}, false, false, false, false, 5, 5, LittleEndian(5), false},
        {"1 byte", Bytes{0x10}, false, false, false, false, 15, 16, Bytes{0x10}, false},
        {"2 bytes", Bytes{0x10, 0x27}, false, false, false, false, 20000, 20000, LittleEndian(20000), false},
        {"3 bytes", Bytes{0, 0, 1}, false, false, false, false, 65536, 65536, Bytes{0, 0, 1}, false},
        {"6 bytes, no record", Bytes{0xE8, 3, 0, 0, 9, 9}, false, false, false, false, 900, 1000,
         Bytes{0xE8, 3, 0, 0, 9, 9}, false},
        {"6 bytes, record", Bytes{0xE8, 3, 0, 0, 9, 9}, false, false, false, false, 1100, 1100, LittleEndian(1100),
         false},
        {"a folder", std::nullopt, true, false, false, false, 300, 0, std::nullopt, true},
        {"unreadable", LittleEndian(900), false, false, true, false, 300, 0, LittleEndian(900), true},
        {"unwritable folder", LittleEndian(900), false, false, false, true, 1200, 900, LittleEndian(900), true},
        {"unwritable, no file", std::nullopt, false, false, false, true, 1200, 0, std::nullopt, true},
        {"the old temporary name taken by a folder", LittleEndian(900), false, true, false, false, 1200, 1200,
         LittleEndian(1200), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        if (c.file) WriteBytes("Scores.dat", *c.file);
        if (c.fileIsFolder) fs::create_directory("Scores.dat");
        if (c.oldTmpIsFolder) fs::create_directory("Scores.dat.tmp");
        PlayedGame run;
        run.scores.failReads = c.failReads;
        run.scores.failWrites = c.failWrites;
        ::testing::internal::CaptureStderr();
        run.ToGameOver(c.score);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(run.g.run.bestScore, c.shown);
        EXPECT_EQ(ReadBytes("Scores.dat"), c.after);
        EXPECT_EQ(fs::is_directory("Scores.dat"), c.fileIsFolder);
        // What failed says so, on one line; nothing else is said.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.says ? 1 : 0) << err;
        // Nothing but the file, its lock file and what was there is left.
        for (const auto& e : fs::directory_iterator(".")) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "Scores.dat" || name == "Scores.dat.lock" || (c.oldTmpIsFolder && name == "Scores.dat.tmp"))
                << name;
        }
        run.ToTitle();
    }
}

// The game dies between writing the new record beside the file and putting
// it in the old one's place: the old best score is still whole, and the next
// record replaces it and clears the leftover.
TEST(BestScoreFaults, ACrashBeforeTheRenameLeavesTheOldScoreWhole) {
    WorkDir dir;
    WriteBytes("Scores.dat", LittleEndian(1000));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As the game's replacement does it: the new bytes, flushed to disk
        // under a temporary name ... and the power goes.
        const int fd = open("Scores.dat.zavok-new.k3Jq9ZpX0aLm", O_WRONLY | O_CREAT | O_EXCL, 0644);
        const Bytes b = LittleEndian(5000);
        if (fd < 0 || write(fd, b.data(), 4) != 4 || fsync(fd) != 0) _exit(3);
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReadBytes("Scores.dat"), LittleEndian(1000));

    // The next run of the game: the old score counts, the stale temporary
    // file does not, and a new record replaces the file whole.
    {
        PlayedGame run;
        run.ToGameOver(800);
        EXPECT_EQ(run.g.run.bestScore, 1000);
        EXPECT_EQ(run.scores.offers, 0);
        run.ToTitle();
    }
    EXPECT_TRUE(fs::exists("Scores.dat.zavok-new.k3Jq9ZpX0aLm"));
    PlayedGame run;
    run.ToGameOver(6000);
    EXPECT_EQ(run.g.run.bestScore, 6000);
    EXPECT_EQ(ReadBytes("Scores.dat"), LittleEndian(6000));
    EXPECT_FALSE(fs::exists("Scores.dat.zavok-new.k3Jq9ZpX0aLm")) << "the leftover is cleared under the lock";
}

// A score whose low 16 bits are made from its high 16: a file pieced
// together from two writes would not add up.
std::int32_t Checked(std::int32_t n) { return n << 16 | ((n * 40503) & 0xFFFF); }
bool AddsUp(std::int32_t v) { return v > 0 && Checked(v >> 16) == v; }

// The real replacement, killed at random moments while it saves record after
// record: whatever moment the kill comes, the file holds one whole score.
TEST(BestScoreFaults, KilledAtAnyMomentWhileReplacingTheFileIsNeverDamaged) {
    WorkDir dir;
    WriteBytes("Scores.dat", LittleEndian(Checked(1)));
    Random rng;
    rng.Seed(7);
    int leftBehind = 0;
    std::int32_t last = Checked(1);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ScoreFile file;
            for (std::int32_t n = (last >> 16) + 1; n < 0x7FFF; ++n)
                if (file.Offer(Checked(n)).failed) _exit(3);
            _exit(4);
        }
        usleep(static_cast<useconds_t>(rng.Int(200, 20000)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        int temporaries = 0;
        for (const auto& e : fs::directory_iterator("."))
            temporaries += e.path().filename().string().rfind("Scores.dat.", 0) == 0 &&
                           e.path().filename() != "Scores.dat.lock";
        EXPECT_LE(temporaries, 1) << "what a killed game leaves behind is cleared by the next save";
        leftBehind += temporaries;
        const auto file = ReadBytes("Scores.dat");
        ASSERT_TRUE(file.has_value()) << "round " << round;
        ASSERT_EQ(file->size(), 4u) << "round " << round;
        // And the game reads it as a whole score, no lower than before.
        HeadlessPlatform pf;
        Game g(pf);
        const std::int32_t v = g.ReadBestScore();
        EXPECT_TRUE(AddsUp(v)) << std::hex << v;
        EXPECT_GE(v, last);
        last = v;
    }
    std::printf("[          ] killed 40 times mid-save, at record %d; temporary files left behind: %d\n", last >> 16,
                leftBehind);
}

// ---- the window closed on any screen ----

testing::CommandLines RunHeadlessScript(const std::string& script) {
    {
        std::ofstream f("input.txt");
        f << script;
    }
    return testing::RunForLines(std::string(ZAVOK_HEADLESS_BIN) + " --input input.txt --dump - --frames 1000");
}

TEST(WindowClosed, FromEveryScreenTheProgramEndsWithStatusZero) {
    const struct {
        const char* screen;
        const char* script;
        int quitFrame;
    } cases[] = {
        {"title", "1 quit\n", 1},
        {"options", "1 tap down\n2 tap enter\n4 quit\n", 4},
        {"intro", "1 tap enter\n10 quit\n", 10},
        {"level", "1 tap enter\n200 down space\n260 quit\n", 260},
        {"gameover", "1 tap enter\n200 tap esc\n205 quit\n", 205},
        {"credits", "1 tap enter\n200 down p\n205 quit\n", 205},
    };
    WorkDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const testing::CommandLines r = RunHeadlessScript(c.script);
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(c.quitFrame) + 1);
        EXPECT_NE(r.lines[r.lines.size() - 2].find(std::string("\"screen\":\"") + c.screen + "\""), std::string::npos)
            << r.lines[r.lines.size() - 2].substr(0, 80);
        EXPECT_EQ(r.lines.back(), "{\"frame\":" + std::to_string(c.quitFrame) + ",\"exit\":0}");
    }
}

// ---- a machine that stalls ----

// The flip's schedule on made-up clock readings: a screen that works 2 ms
// per frame, stalled for 5 s after frame 100 (the machine swapping, a
// debugger, a laptop lid). After the stall the game goes on at 60 frames a
// second from the moment it woke: the late frame goes out at once and the
// rest are paced; it does not race through the 300 frames it missed.
TEST(Stall, AfterSecondsOfStallTheFlipScheduleRestartsAndDoesNotCatchUp) {
    constexpr std::int64_t kWork = 2'000'000, kStall = 5 * kSecondNs, kStart = 1'000'000'000;
    FrameSchedule flip;
    flip.Restart(kStart);
    std::int64_t now = kStart, woke = 0;
    std::vector<std::int64_t> shown;  // when each frame went out
    for (int frame = 1; frame <= 400; ++frame) {
        now += kWork;
        if (frame == 100) woke = now += kStall;
        now = std::max(now, flip.Next(now));
        shown.push_back(now);
    }
    const double slot = static_cast<double>(kSecondNs) / 60.0;
    for (int i = 1; i < 99; ++i) EXPECT_NEAR(static_cast<double>(shown[i] - shown[i - 1]), slot, 1.0) << i;
    EXPECT_EQ(shown[99], woke) << "the late frame goes out as soon as it is drawn";
    int inSecond = 0;
    for (const std::int64_t t : shown) inSecond += t > woke && t <= woke + kSecondNs;
    EXPECT_EQ(inSecond, 60) << "60 frames in the second after waking, not the 300 that were missed";
    for (std::size_t i = 100; i < shown.size(); ++i)
        EXPECT_NEAR(static_cast<double>(shown[i] - shown[i - 1]), slot, 1.0) << i;
}

// The level's and the title's frame timer after the same stall: the ticks
// that came meanwhile count as one, so one wait returns at once and the
// next waits for the next tick again.
TEST(Stall, AfterSecondsOfStallTheFrameTimerLetsOneFrameThrough) {
    constexpr std::int64_t kStart = 0;
    FrameTicker timer(kStart);
    std::int64_t now = kStart;
    for (int frame = 1; frame <= 100; ++frame) {
        now = std::max(now, timer.WaitUntil(now));
        timer.Returned(now);
        now += 2'000'000;
    }
    now += 5 * kSecondNs;
    int atOnce = 0;
    std::vector<std::int64_t> returned;
    for (int frame = 0; frame < 60; ++frame) {
        const std::int64_t until = timer.WaitUntil(now);
        atOnce += until <= now;
        now = std::max(now, until);
        timer.Returned(now);
        returned.push_back(now);
        now += 2'000'000;
    }
    EXPECT_EQ(atOnce, 1);
    for (std::size_t i = 2; i < returned.size(); ++i)
        EXPECT_NEAR(static_cast<double>(returned[i] - returned[i - 1]), kSecondNs / 60.0, 1.0) << i;
}

}  // namespace
}  // namespace zavok
