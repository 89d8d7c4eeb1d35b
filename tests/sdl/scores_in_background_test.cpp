// The window program's best-score file, saved on a thread of its own: GAME
// OVER gets its best score at once, while the lock is held by this test as
// another game saving would hold it; the outcome comes later, and only when
// it is not what was shown.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sdl/scores_in_background.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes LittleEndian(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

// A fresh folder with "Scores.dat" holding 1000, and its lock held by the
// test until LetGo.
class HeldFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string d = (fs::temp_directory_path() / "zavok-background-XXXXXX").string();
        ASSERT_NE(mkdtemp(d.data()), nullptr);
        dir_ = d;
        Write(1000);
        lock_ = open((dir_ / "Scores.dat.lock").c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(lock_, 0);
        ASSERT_EQ(flock(lock_, LOCK_EX), 0);
    }
    void TearDown() override {
        LetGo();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void LetGo() {
        if (lock_ >= 0) close(lock_);
        lock_ = -1;
    }
    // As another game saves a record.
    void Write(std::int32_t v) {
        const Bytes b = LittleEndian(v);
        {
            std::ofstream f(dir_ / "Scores.dat.other", std::ios::binary);
            f.write(reinterpret_cast<const char*>(b.data()), 4);
        }
        fs::rename(dir_ / "Scores.dat.other", dir_ / "Scores.dat");
    }
    std::int32_t Stored() const { return ScoreFile(dir_.string()).Read().value; }
    // The outcome, waited for by the clock (a minute at most).
    static std::optional<std::int32_t> Outcome(ScoresInBackground& s) {
        for (int waited = 0; waited < 60000; waited += 10) {
            if (const auto v = s.Settled()) return v;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    fs::path dir_;
    int lock_ = -1;
};

TEST_F(HeldFolder, ARecordIsShownAtOnceAndSavedOnceTheLockIsLetGo) {
    ScoreFile file(dir_.string());
    ScoresInBackground scores(file);
    EXPECT_EQ(scores.Settle(5400), 5400) << "what the save comes to when it goes well";
    EXPECT_EQ(Stored(), 1000) << "the lock is still held";
    EXPECT_EQ(scores.Settled(), std::nullopt);
    LetGo();
    scores.Drain();
    EXPECT_EQ(Stored(), 5400);
    EXPECT_EQ(scores.Settled(), std::nullopt) << "it came to what was shown";
}

TEST_F(HeldFolder, AHigherRecordSavedMeanwhileIsShownWhenKnown) {
    ScoreFile file(dir_.string());
    ScoresInBackground scores(file);
    EXPECT_EQ(scores.Settle(3900), 3900);
    Write(5400);
    LetGo();
    EXPECT_EQ(Outcome(scores), 5400);
    EXPECT_EQ(Stored(), 5400);
}

TEST_F(HeldFolder, ASaveThatFailsShowsTheOldBestScoreWhenKnown) {
    ScoreFile file(dir_.string());
    ScoresInBackground scores(file);
    EXPECT_EQ(scores.Settle(5400), 5400);
    EXPECT_EQ(Outcome(scores), 1000) << "the lock never let go of";
    EXPECT_EQ(Stored(), 1000);
}

TEST_F(HeldFolder, ScoresNoHigherAreSettledAtOnce) {
    ScoreFile file(dir_.string());
    ScoresInBackground scores(file);
    EXPECT_EQ(scores.Settle(800), 1000);
    EXPECT_EQ(scores.Settle(1000), 1000);
    EXPECT_EQ(scores.Settled(), std::nullopt);
}

// The program ends with a record still waiting for the lock: it is saved
// before the store goes.
TEST_F(HeldFolder, ARecordStillWaitingIsSavedBeforeTheProgramEnds) {
    std::thread letGo;
    {
        ScoreFile file(dir_.string());
        ScoresInBackground scores(file);
        scores.Settle(5400);
        letGo = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            LetGo();
        });
    }
    letGo.join();
    EXPECT_EQ(Stored(), 5400);
}

}  // namespace
}  // namespace zavok
