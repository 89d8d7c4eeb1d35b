// The screens around the level: title, options, level intro, game over with
// the best-score file, and credits; and the flow from one to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "fixture.h"
#include "shell/scores.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// "Scores.dat" in the working directory, counting what was written, with a
// failing save that tests can switch on.
class CountingScores : public ScoreFile {
public:
    bool failWrites = false;
    int offers = 0, writes = 0;
    ScoreSaving Offer(std::int32_t score) override {
        // Counts the calls, also the failing ones, while writes grows only when the real ScoreFile
        // reports that it wrote. A test can so tell a score that was never offered from one that
        // was offered and not stored.
        ++offers;
        if (failWrites) return {true, false, "no space left"};  // as a full disk would
        const ScoreSaving s = ScoreFile::Offer(score);
        writes += s.written;
        return s;
    }
};

// Every test runs in a fresh, empty working directory.
class ScreensTest : public testing::GameTest {
protected:
    void SetUp() override {
        oldDir_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("zavok-screens-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short can leave a folder of the same name, and an old Scores.dat in
        // it would change the best score.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Scores.dat is a relative name, so the directory has to change before the game is made
        // and started.
        fs::current_path(dir_);
        platform = std::make_unique<HeadlessPlatform>();
        game = std::make_unique<Game>(*platform, GameOptions{0, 1, &scores});
        ASSERT_TRUE(game->Startup(game->pf.Millis()));
        platform->TakeFrame();
    }
    void TearDown() override {
        // The game was built on a reference to the platform and goes first. The old directory
        // comes back before the folder is removed, since the next SetUp asks for the current
        // directory and that one must still exist.
        game.reset();
        platform.reset();
        fs::current_path(oldDir_);
        fs::remove_all(dir_);
    }

    // Counts the Flip operations in the platform's record of the last frame. One means the frame
    // was shown; zero means the screen was left before its picture reached the player.
    int Flips() const {
        int n = 0;
        for (const auto& d : platform->draws) n += d.kind == DrawOp::Flip;
        return n;
    }
    std::vector<DrawOp> Kind(DrawOp::Kind k) const {
        std::vector<DrawOp> out;
        for (const auto& d : platform->draws)
            if (d.kind == k) out.push_back(d);
        return out;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& d : Kind(DrawOp::Text)) out.emplace_back(d.Name());
        return out;
    }
    // Gives a value only when exactly one rectangle was drawn, so a missing highlight bar and a
    // doubled one both fail the test that asks for it.
    std::optional<DrawOp> Rect() const {
        auto r = Kind(DrawOp::Rect);
        if (r.size() != 1) return std::nullopt;
        return r[0];
    }
    // The colour in force when the operation was recorded, not the platform's present one. Tests
    // use it to see which colour a screen took over from the screen before.
    static std::vector<int> Rgb(const DrawOp& d) { return {d.state.r, d.state.g, d.state.b}; }

    // Title (PLAY) -> intro -> first frame of the level, by key presses only.
    void PlayToLevel() {
        // The choice is set by hand so that Enter means PLAY whatever the test did before. Of the
        // 150 steps 149 show the intro and the last one enters the level, whose first frame is
        // still to come. A failed ASSERT here ends only this helper, not the test that called it.
        g().flow.titleChoice = 0;
        platform->TapKey(vk::Enter);
        ASSERT_TRUE(Step());
        ASSERT_EQ(g().flow.screen, Screen::Intro);
        for (int i = 0; i < 150; ++i) ASSERT_TRUE(Step());
        ASSERT_EQ(g().flow.screen, Screen::Level);
    }
    void AddEnemy() { TEnemy::CreateStraight(g().play, 200.0f, 50.0f, 10, 1.0f, 0); }

    static void WriteFile(const Bytes& b) {
        std::ofstream f("Scores.dat", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with an expected list.
    static std::vector<std::string> FilesHere() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // No file gives nullopt and an empty file gives an empty vector; the best-score cases need the
    // two told apart.
    static std::optional<Bytes> ReadScoreFile() {
        std::ifstream f("Scores.dat", std::ios::binary);
        if (!f) return std::nullopt;
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }

    // The game gets a pointer to this object. Members of this class die before those of the base,
    // so TearDown has to reset the game while the scores still exist.
    CountingScores scores;

private:
    fs::path oldDir_, dir_;
};

// ---- title ----

TEST_F(ScreensTest, TitleFrameDrawsMenuInOrderAndMovesTheBar) {
    // The fixed indexes hold only for this order: clear, picture, bar, the two texts, the lines,
    // and the flip last. A bar drawn after the texts would cover them.
    ASSERT_TRUE(Step());
    const auto& d = platform->draws;
    ASSERT_GE(d.size(), 6u);
    EXPECT_EQ(d[0].kind, DrawOp::Clear);
    EXPECT_EQ(d[1].kind, DrawOp::Image);
    EXPECT_EQ(d[1].Name(), "FinalTitle.png");
    EXPECT_EQ(d[2].kind, DrawOp::Rect);
    EXPECT_EQ(d[2].y, 120.0f);
    EXPECT_EQ(d[2].x2, 320.0f);
    EXPECT_EQ(d[2].y2, 13.0f);
    EXPECT_EQ(Rgb(d[2]), (std::vector<int>{255, 100, 50}));
    EXPECT_FLOAT_EQ(d[2].state.alpha, 0.5f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"PLAY", "OPTIONS"}));
    EXPECT_EQ(d[3].x, 95.0f);
    EXPECT_EQ(d[4].y, 135.0f);
    EXPECT_EQ(Rgb(d[3]), (std::vector<int>{255, 150, 50}));
    const auto lines = Kind(DrawOp::Line);
    ASSERT_EQ(lines.size(), 120u);
    EXPECT_FLOAT_EQ(lines[0].state.alpha, 0.2f);
    EXPECT_EQ(d.back().kind, DrawOp::Flip);

    // The bar moves from the next frame on; with Up and Down together Down wins.
    struct Case {
        int start;
        std::vector<int> keys;
        float barY;
    } cases[] = {{0, {vk::Down}, 135}, {1, {vk::Up}, 120}, {1, {vk::Up, vk::Down}, 135}, {0, {vk::Down, vk::Up}, 135}};
    // Two steps for each case: the first frame reads the keys but still draws the bar at its old
    // place, the second shows the move. The rows lie 15 apart, 120 for PLAY and 135 for OPTIONS.
    // The two keys are tapped in both orders, so the result cannot depend on which came last.
    for (const auto& c : cases) {
        g().flow.titleChoice = static_cast<std::uint8_t>(c.start);
        for (int k : c.keys) platform->TapKey(k);
        ASSERT_TRUE(Step());
        ASSERT_TRUE(Step());
        ASSERT_TRUE(Rect());
        EXPECT_EQ(Rect()->y, c.barY) << c.start << " " << c.keys.size();
    }
}

// Leaving a screen ends its frame early: the next screen is set, the old music stops and the keys
// are flushed, but nothing is flipped. The held Space and the tapped Esc are there to prove the
// flush, since either one left over could act on a later screen.
TEST_F(ScreensTest, PlayFlushesStopsTheMusicAndLeavesWithoutAFlip) {
    EXPECT_EQ(platform->Playing(), (std::vector<std::string>{"intro.ogg"}));
    platform->KeyEvent(vk::Space, true);
    platform->TapKey(vk::Enter);
    platform->TapKey(vk::Esc);  // Enter is tested first: the program goes on
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Intro);
    EXPECT_EQ(g().flow.titleActive, 0);
    EXPECT_EQ(g().flow.introActive, 1);
    EXPECT_EQ(Flips(), 0);
    EXPECT_EQ(platform->stopped, (std::vector<std::string>{"intro.ogg"}));
    EXPECT_EQ(platform->started, (std::vector<std::string>{"bubles.wav"}));
    EXPECT_TRUE(platform->Playing().empty());
    EXPECT_FALSE(g().input.KeyDown(vk::Space));  // flushed by the game
    EXPECT_FALSE(g().input.KeyPressed(vk::Esc));
}

TEST_F(ScreensTest, ConfirmByHeldJoypadButtonOrClick) {
    // Button 2 held confirms in the title's first frame; buttons 0 and 1 do not.
    platform->Input().joyPresent = true;
    // Button 1 alone must leave the title as it is. It stays held when button 2 joins it, so the
    // change of screen comes from button 2.
    platform->Input().joyButtons[1] = true;
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Title);
    platform->Input().joyButtons[2] = true;
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Intro);

    // The joypad is not flushed with the keys; a new title frame would confirm
    // again, so let go before coming back.
    platform->Input().joyButtons[2] = false;
    // Goes straight back to the title with no key or button down, which leaves the click as the
    // only thing that can confirm.
    g().Enter(Screen::Title);
    platform->MouseClick(1);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Intro);
}

// Enter is enough to confirm, so the click of the same frame is not used up. The key flush does
// not remove it and the options screen does not react to it, so it waits until the title is back
// and confirms there.
TEST_F(ScreensTest, EnterLeavesAPendingClickForTheNextTitleFrame) {
    g().flow.titleChoice = 1;
    platform->TapKey(vk::Enter);
    platform->MouseClick(1);
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().flow.screen, Screen::Options);
    platform->TapKey(vk::Enter);  // KEYBOARD
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().flow.screen, Screen::Title);
    ASSERT_TRUE(Step());  // the click confirms OPTIONS, still highlighted
    EXPECT_EQ(g().flow.screen, Screen::Options);
    EXPECT_EQ(Flips(), 0);
}

// Esc makes Step return false, and it goes on returning false afterwards. The choice starts at 1
// so that an Up still handled after Esc would show as 0.
TEST_F(ScreensTest, EscOnTheTitleEndsTheProgramWithoutAFlip) {
    g().flow.titleChoice = 1;
    platform->TapKey(vk::Esc);
    platform->TapKey(vk::Up);
    EXPECT_FALSE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Exit);
    EXPECT_EQ(g().flow.exitStatus, 0);
    EXPECT_EQ(Flips(), 0);
    EXPECT_EQ(g().flow.titleChoice, 1);  // the run ended before Up was read
    EXPECT_FALSE(Step());
}

// ---- options ----

TEST_F(ScreensTest, OptionsScreenDrawsAndIgnoresEsc) {
    // The first step only leaves the title; the options are drawn from the next one on. That is
    // why the texts, the bar and the flip are checked after the second step.
    g().flow.titleChoice = 1;
    platform->TapKey(vk::Enter);
    ASSERT_TRUE(Step());
    EXPECT_TRUE(platform->Playing().empty());  // entering the options stopped the music
    EXPECT_EQ(platform->stopped, (std::vector<std::string>{"intro.ogg"}));
    EXPECT_EQ(g().flow.optionsActive, 1);

    platform->TapKey(vk::Esc);
    platform->MouseClick(1);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Options);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"KEYBOARD", "JOYPAD  "}));
    const auto texts = Kind(DrawOp::Text);
    EXPECT_EQ(texts[0].x, 160.0f);
    EXPECT_EQ(texts[0].y, 100.0f);
    EXPECT_EQ(texts[1].y, 120.0f);
    ASSERT_TRUE(Rect());
    EXPECT_EQ(Rect()->y, 100.0f);
    EXPECT_FLOAT_EQ(Kind(DrawOp::Line)[0].state.alpha, 0.3f);
    EXPECT_EQ(Flips(), 1);
}

// The cases run in order on one game and build on each other. The second turns the joypad on, and
// the third starts from that choice, moves up to KEYBOARD and expects the joypad flag still at 1:
// choosing one device does not switch the other off. In the second case Enter is tapped before
// Down, yet the move counts before the confirmation.
TEST_F(ScreensTest, OptionsDownAndEnterTogetherChooseJoypadAndTitleKeepsItsChoice) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int choice;
        int keyboard, joypad;
    } cases[] = {
        {"Enter", {vk::Enter}, 0, 1, 0},
        {"Down+Enter", {vk::Enter, vk::Down}, 1, 1, 1},
        {"Up+Enter after JOYPAD", {vk::Up, vk::Enter}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        g().flow.titleChoice = 1;
        platform->TapKey(vk::Enter);
        ASSERT_TRUE(Step());
        ASSERT_EQ(g().flow.screen, Screen::Options) << c.what;
        for (int k : c.keys) platform->TapKey(k);
        ASSERT_TRUE(Step());
        EXPECT_EQ(g().flow.screen, Screen::Title) << c.what;
        EXPECT_EQ(Flips(), 0) << c.what;
        EXPECT_EQ(g().flow.optionsChoice, c.choice) << c.what;
        EXPECT_EQ(g().flow.useKeyboard, c.keyboard) << c.what;
        EXPECT_EQ(g().flow.useJoypad, c.joypad) << c.what;
        EXPECT_EQ(g().flow.optionsActive, 0);
        EXPECT_EQ(g().flow.titleActive, 1);
        // The title music starts afresh; OPTIONS stays highlighted.
        EXPECT_EQ(platform->started, (std::vector<std::string>{"intro.ogg"})) << c.what;
        // The first title picture takes the options' orange, the next ones white.
        ASSERT_TRUE(Step());
        // The title draws its picture before it sets a colour of its own, so the first picture has
        // the colour the options left. From the second frame on the title's own white applies.
        EXPECT_EQ(Rgb(ImageDraws("FinalTitle.png").at(0)), (std::vector<int>{255, 150, 50})) << c.what;
        ASSERT_TRUE(Rect());
        EXPECT_EQ(Rect()->y, 135.0f) << c.what;
        ASSERT_TRUE(Step());
        EXPECT_EQ(Rgb(ImageDraws("FinalTitle.png").at(0)), (std::vector<int>{255, 255, 255})) << c.what;
    }
}

// ---- level intro ----

TEST_F(ScreensTest, IntroShows149FramesAndStartsTheLevelInThe150th) {
    // Pins the length of the intro: the Enter frame leaves the counter at 0, 149 frames are
    // flipped, and the 150th switches to the level. The Esc in frame 10 must change nothing, and
    // Space is held from frame 101 on so that the flush at the switch can be seen.
    platform->TapKey(vk::Enter);
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().flow.screen, Screen::Intro);
    EXPECT_EQ(g().flow.introFrames, 0);
    int flips = 0;
    for (int i = 1; i <= 149; ++i) {
        if (i == 10) platform->TapKey(vk::Esc);  // nothing on this screen
        platform->KeyEvent(vk::Space, i > 100);
        ASSERT_TRUE(Step());
        ASSERT_EQ(g().flow.screen, Screen::Intro) << i;
        flips += Flips();
        const auto glyphs = ImageDraws("funny_fonts3.png");
        ASSERT_EQ(glyphs.size(), 7u) << i;
        EXPECT_EQ(glyphs[0].x, 60.0f);
        EXPECT_EQ(glyphs[0].y, 120.0f);
        // The seven letters stand 16 apart, so the last one is at 60 + 96 = 156.
        EXPECT_EQ(glyphs[6].x, 60.0f + 6 * 16);
        // Light yellow from the title in the first frame, white after it.
        const std::vector<int> want = i == 1 ? std::vector<int>{255, 255, 150} : std::vector<int>{255, 255, 255};
        EXPECT_EQ(Rgb(glyphs[0]), want) << i;
        EXPECT_TRUE(platform->started.empty());
    }
    EXPECT_EQ(flips, 149);
    EXPECT_EQ(g().flow.introFrames, 149);
    EXPECT_TRUE(g().input.KeyDown(vk::Space));

    // A value no fresh game would have: if it is 0 after the switch, the reset really ran.
    g().run.levelFrame = 99;
    ASSERT_TRUE(Step());
    EXPECT_EQ(ImageDraws("funny_fonts3.png").size(), 7u);  // drawn but never shown
    EXPECT_EQ(Flips(), 0);
    // The last intro frame draws its letters and then leaves, before the lines and the flip.
    EXPECT_TRUE(Kind(DrawOp::Line).empty());
    EXPECT_EQ(g().flow.screen, Screen::Level);
    EXPECT_EQ(g().flow.introActive, 0);
    EXPECT_EQ(g().flow.levelActive, 1);
    EXPECT_EQ(g().run.levelFrame, 0);  // the new-game reset ran
    EXPECT_FALSE(g().input.KeyDown(vk::Space));
    EXPECT_EQ(platform->started, (std::vector<std::string>{"inGame1.ogg"}));
    EXPECT_EQ(platform->Playing(), (std::vector<std::string>{"inGame1.ogg"}));
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().run.levelFrame, 1);
}

// ---- game over ----

TEST_F(ScreensTest, GameOverEmptiesTheLevelAndWaitsForAFreshSpace) {
    // One level frame runs before the enemies are added, so the game ends from a level in play.
    // Esc ends it, while Space is both tapped and held in the same frame: without a flush that
    // Space would close the game-over screen at once.
    PlayToLevel();
    ASSERT_TRUE(Step());
    AddEnemy();
    AddEnemy();
    ASSERT_EQ(g().lists.enemyList.Size(), 2u);
    g().run.score = 1230;
    platform->TapKey(vk::Space);  // fire, pressed in the frame that ends the game
    platform->KeyEvent(vk::Space, true);
    platform->TapKey(vk::Esc);
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().flow.screen, Screen::GameOver);
    EXPECT_EQ(g().flow.gameOverActive, 1);
    EXPECT_EQ(g().flow.levelActive, 0);
    EXPECT_EQ(platform->stopped, (std::vector<std::string>{"inGame1.ogg"}));
    EXPECT_TRUE(platform->Playing().empty());
    // The lists are emptied on entering the screen, not in its first frame, so nothing of the
    // level is left to be drawn or updated there.
    EXPECT_TRUE(g().lists.enemyList.Empty());
    EXPECT_TRUE(g().lists.playerShotList.Empty());
    EXPECT_TRUE(g().lists.explosionList.Empty());
    EXPECT_TRUE(g().lists.enemyBulletList.Empty());
    EXPECT_TRUE(g().lists.fruitList.Empty());
    EXPECT_TRUE(g().lists.itemList.Empty());

    // The Space of the level was flushed: the screen stays.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Step());
        EXPECT_EQ(g().flow.screen, Screen::GameOver);
        EXPECT_EQ(Flips(), 1);
    }
    EXPECT_TRUE(ImageDraws("EnemyStrip01_wk3.png").empty());
    // No score file exists at the start of the test, so 1230 is a record and appears as the best
    // score too.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"SCORE", "1230", "BEST SCORE", "1230"}));
    const auto texts = Kind(DrawOp::Text);
    EXPECT_EQ(texts[1].x, 50.0f);
    EXPECT_EQ(texts[1].y, 70.0f);
    EXPECT_EQ(texts[3].x, 170.0f);
    EXPECT_EQ(Rgb(texts[0]), (std::vector<int>{255, 200, 55}));
    const auto glyphs = ImageDraws("funny_fonts3.png");
    ASSERT_EQ(glyphs.size(), 9u);  // GAME OVER
    EXPECT_EQ(Rgb(glyphs[0]), (std::vector<int>{255, 50, 50}));
    EXPECT_EQ(glyphs[0].y, 20.0f);
    EXPECT_FLOAT_EQ(Kind(DrawOp::Line)[0].state.alpha, 0.3f);

    // The held Up has no effect here; it shows that leaving this screen flushes the keys as
    // leaving the title does.
    platform->TapKey(vk::Space);
    platform->KeyEvent(vk::Up, true);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Title);
    EXPECT_EQ(Flips(), 0);
    EXPECT_EQ(g().flow.gameOverActive, 0);
    EXPECT_EQ(g().flow.titleActive, 1);
    EXPECT_FALSE(g().input.KeyDown(vk::Up));
    EXPECT_EQ(platform->Playing(), (std::vector<std::string>{"intro.ogg"}));
    ASSERT_TRUE(Step());
    EXPECT_EQ(Rgb(ImageDraws("FinalTitle.png").at(0)), (std::vector<int>{255, 255, 255}));
}

TEST_F(ScreensTest, BestScoreFileCases) {
    // The rows pin the file format: a signed 32-bit number, lowest byte first, with missing bytes
    // read as 0. E8 03 is therefore 1000 and a lone E8 is 232, not a negative number. Only a score
    // above the stored one is written, and then as exactly four bytes, so the longer file loses
    // its tail with 1001 but keeps it with an equal 1000. A missing or empty file counts as 0,
    // which is why a score of 0 writes nothing.
    struct Case {
        const char* what;
        std::optional<Bytes> file;  // none: no file
        std::int32_t score;
        std::int32_t best;
        std::optional<Bytes> after;
        bool written;
    } cases[] = {
        {"no file, score 0", std::nullopt, 0, 0, std::nullopt, false},
        {"no file, a score", std::nullopt, 500, 500, Bytes{0xF4, 0x01, 0, 0}, true},
        {"empty file, score 0", Bytes{}, 0, 0, Bytes{}, false},
        {"empty file, a score", Bytes{}, 1, 1, Bytes{1, 0, 0, 0}, true},
        {"two bytes, lower score", Bytes{0xE8, 0x03}, 999, 1000, Bytes{0xE8, 0x03}, false},
        {"one byte, equal score", Bytes{0xE8}, 232, 232, Bytes{0xE8}, false},
        {"three bytes, record", Bytes{0, 0, 1}, 65537, 65537, Bytes{1, 0, 1, 0}, true},
        {"longer file, equal", Bytes{0xE8, 0x03, 0, 0, 0xAA, 0xBB}, 1000, 1000, Bytes{0xE8, 0x03, 0, 0, 0xAA, 0xBB}, false},
        {"longer file, record", Bytes{0xE8, 0x03, 0, 0, 0xAA}, 1001, 1001, Bytes{0xE9, 0x03, 0, 0}, true},
        {"stored -1, score 0", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, Bytes{0, 0, 0, 0}, true},
        {"stored lowest, negative score", Bytes{0, 0, 0, 0x80}, -200, -200, Bytes{0x38, 0xFF, 0xFF, 0xFF}, true},
        {"stored highest", Bytes{0xFF, 0xFF, 0xFF, 0x7F}, 2000000000, 2147483647, Bytes{0xFF, 0xFF, 0xFF, 0x7F}, false},
        {"big record", Bytes{0x10, 0x27, 0, 0}, 0x12345678, 0x12345678, Bytes{0x78, 0x56, 0x34, 0x12}, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("Scores.dat");
        // The lock file of an earlier record would otherwise show up in the file list of a case
        // that writes nothing.
        std::filesystem::remove("Scores.dat.lock");
        if (c.file) WriteFile(*c.file);
        scores.writes = 0;
        g().run.score = c.score;
        g().run.bestScore = 12345;  // whatever it was: it is read anew
        // Entering the screen is what reads the file, compares and saves, so no frame has to run
        // before the checks.
        g().Enter(Screen::GameOver);
        EXPECT_EQ(g().run.bestScore, c.best) << c.what;
        EXPECT_EQ(ReadScoreFile(), c.after) << c.what;
        EXPECT_EQ(scores.writes, c.written ? 1 : 0) << c.what;
        // No temporary file is left; a record leaves the lock file beside it.
        std::vector<std::string> files;
        if (c.file || c.written) files.push_back("Scores.dat");
        if (c.written) files.push_back("Scores.dat.lock");
        EXPECT_EQ(FilesHere(), files) << c.what;
    }
}

// The stored 100 is below the score of 700, so the game has a record to offer and the offer fails.
// The player then sees 100, the value that is really kept, and not a record that would be gone at
// the next start.
TEST_F(ScreensTest, FailedWriteKeepsTheOldFileSaysSoOnceAndGoesOn) {
    WriteFile({0x64, 0, 0, 0});  // 100
    scores.failWrites = true;
    PlayToLevel();
    g().run.score = 700;
    platform->TapKey(vk::Esc);
    ::testing::internal::CaptureStderr();
    // This step leaves the level and enters the game-over screen, where the save is tried, so the
    // message falls between the two capture calls.
    ASSERT_TRUE(Step());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g().flow.screen, Screen::GameOver);
    EXPECT_EQ(scores.offers, 1);
    EXPECT_EQ(ReadScoreFile(), (Bytes{0x64, 0, 0, 0}));
    EXPECT_EQ(g().run.bestScore, 100);  // what the file holds
    EXPECT_NE(err.find("Scores.dat"), std::string::npos);
    // One newline means one line of message; a second attempt to save would also raise the offer
    // count above 1.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    platform->TapKey(vk::Space);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Title);
}

// A score of 300 would be a record against 0. The read fails first, though, and the score is then
// not offered at all, so neither a file nor a lock appears beside the directory.
TEST_F(ScreensTest, ScoresDatThatIsADirectory) {
    std::filesystem::create_directory("Scores.dat");
    g().run.score = 300;
    ::testing::internal::CaptureStderr();
    g().Enter(Screen::GameOver);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Not a file that can be read: this game shows 0, nothing is written,
    // and one line says why.
    EXPECT_EQ(scores.offers, 0);
    EXPECT_EQ(g().run.bestScore, 0);
    EXPECT_TRUE(std::filesystem::is_directory("Scores.dat"));
    EXPECT_EQ(FilesHere(), std::vector<std::string>{"Scores.dat"});
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
    // The screen was entered by hand, outside a step, so what that recorded is taken away before a
    // frame of its own is checked.
    platform->TakeFrame();
    ASSERT_TRUE(Step());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"SCORE", "300", "BEST SCORE", "0"}));
    platform->TapKey(vk::Space);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Title);
}

// ---- credits ----

TEST_F(ScreensTest, CreditsFromPStopMusicEmptyListsAndLeaveTheScoreAlone) {
    // The file holds 10 and the score is 5000, a sure record if the credits saved scores as the
    // game-over screen does. File, offer count and both numbers must stay as they were.
    WriteFile({0x0A, 0, 0, 0});
    PlayToLevel();
    ASSERT_TRUE(Step());
    AddEnemy();
    g().run.score = 5000;
    g().run.bestScore = 10;
    platform->KeyEvent(vk::P, true);
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().flow.screen, Screen::Credits);
    EXPECT_EQ(g().flow.creditsActive, 1);
    EXPECT_EQ(platform->stopped, (std::vector<std::string>{"inGame1.ogg"}));
    EXPECT_TRUE(g().lists.enemyList.Empty());
    EXPECT_EQ(ReadScoreFile(), (Bytes{0x0A, 0, 0, 0}));
    EXPECT_EQ(scores.offers, 0);
    // Unlike the way from the title to the intro, this change keeps the keys.
    EXPECT_TRUE(g().input.KeyDown(vk::P));  // not flushed

    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Credits);
    EXPECT_EQ(g().run.score, 5000);
    EXPECT_EQ(g().run.bestScore, 10);
    const auto glyphs = ImageDraws("funny_fonts3.png");
    ASSERT_EQ(glyphs.size(), 7u);  // CREDITS
    EXPECT_EQ(glyphs[0].y, 0.0f);
    EXPECT_EQ(Rgb(glyphs[0]), (std::vector<int>{255, 50, 50}));
    const auto texts = Kind(DrawOp::Text);
    ASSERT_EQ(texts.size(), 10u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].x, 5.0f);
        // Ten lines, 20 apart, from 40 down to 220.
        EXPECT_EQ(texts[i].y, 40.0f + 20.0f * static_cast<float>(i));
        EXPECT_EQ(Rgb(texts[i]), (std::vector<int>{176, 176, 176}));
        EXPECT_FALSE(texts[i].Name().empty());
        EXPECT_LE(texts[i].Name().size(), 39u) << texts[i].Name();
    }
    EXPECT_NE(texts[0].Name().find("ZAVOK"), std::string_view::npos);
    EXPECT_TRUE(Kind(DrawOp::Line).empty());  // no scanlines here
    EXPECT_EQ(Flips(), 1);
    // The credits do not put the colour back, and the first title picture after them depends on
    // this.
    EXPECT_EQ(platform->State().r, 176);  // the grey stays in force
}

// Both keys are tapped on the credits, which leave without a flush, so the title finds both in its
// first frame. It tests Enter before Esc and goes to the intro; the other order would end the
// program. The picture is drawn before the keys are read, so it is on record although the frame is
// not flipped.
TEST_F(ScreensTest, CreditsKeepKeysForTheTitleAndShowItInGrey) {
    g().Enter(Screen::Credits);
    ASSERT_TRUE(Step());
    platform->TapKey(vk::Enter);
    platform->TapKey(vk::Esc);
    ASSERT_TRUE(Step());
    ASSERT_EQ(g().flow.screen, Screen::Title);
    EXPECT_EQ(Flips(), 0);
    EXPECT_EQ(g().flow.creditsActive, 0);
    EXPECT_EQ(g().flow.titleActive, 1);
    EXPECT_EQ(platform->started, (std::vector<std::string>{"intro.ogg"}));
    // The Enter pressed on the credits confirms PLAY in the title's first frame,
    // whose picture is drawn in the credits' grey.
    ASSERT_TRUE(Step());
    EXPECT_EQ(Rgb(ImageDraws("FinalTitle.png").at(0)), (std::vector<int>{176, 176, 176}));
    EXPECT_EQ(g().flow.screen, Screen::Intro);
}

// Esc arrives after the credits are entered but before they have drawn anything. Their frame draws
// all its text first and reads the key after that, so the ten lines are recorded but not flipped.
TEST_F(ScreensTest, EscPressedAsTheLevelEndsLeavesTheCreditsAfterTheirFirstFrame) {
    PlayToLevel();
    ASSERT_TRUE(Step());
    g().boss.energy = 0;
    g().Enter(Screen::Credits);  // as the beaten boss does
    platform->TapKey(vk::Esc);
    ASSERT_TRUE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Title);
    EXPECT_EQ(Flips(), 0);
    EXPECT_EQ(Kind(DrawOp::Text).size(), 10u);  // the first frame was drawn
}

// ---- the whole flow, by key presses only ----

TEST_F(ScreensTest, TitleIntroLevelGameOverTitleExit) {
    int titleFrames = 0, introFrames = 0, levelFrames = 0, overFrames = 0;
    // Counts by the screen in force before the step, so a frame that changes the screen belongs to
    // the one it leaves.
    auto count = [&] {
        switch (g().flow.screen) {
            case Screen::Title: ++titleFrames; break;
            case Screen::Intro: ++introFrames; break;
            case Screen::Level: ++levelFrames; break;
            case Screen::GameOver: ++overFrames; break;
            default: break;
        }
    };
    // ASSERT_TRUE returns only from this lambda. It expects Step to go on, so the last frame, in
    // which the program ends, is counted and stepped by hand below.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            count();
            ASSERT_TRUE(Step());
        }
    };
    run(3);
    platform->TapKey(vk::Enter);
    run(1);
    EXPECT_EQ(g().flow.screen, Screen::Intro);
    run(150);
    EXPECT_EQ(g().flow.screen, Screen::Level);
    run(20);
    platform->TapKey(vk::Esc);
    run(1);
    EXPECT_EQ(g().flow.screen, Screen::GameOver);
    // 20 frames of play and the one that read Esc. The counter keeps its value on the game-over
    // screen, since it is the start of a new game that resets it.
    EXPECT_EQ(g().run.levelFrame, 21);
    run(5);
    platform->TapKey(vk::Space);
    run(1);
    EXPECT_EQ(g().flow.screen, Screen::Title);
    run(2);
    // The title comes back with PLAY still chosen from the first visit.
    EXPECT_EQ(g().flow.titleChoice, 0);
    platform->TapKey(vk::Esc);
    count();
    EXPECT_FALSE(Step());
    EXPECT_EQ(g().flow.screen, Screen::Exit);
    EXPECT_EQ(g().flow.exitStatus, 0);
    // Three idle frames, the one with Enter, two after the game over and the one with Esc make 7.
    // In the same way the intro has 149 shown frames and the one that leaves, and the game-over
    // screen 5 and 1.
    EXPECT_EQ(titleFrames, 3 + 1 + 2 + 1);
    EXPECT_EQ(introFrames, 150);
    EXPECT_EQ(levelFrames, 21);
    EXPECT_EQ(overFrames, 6);
    EXPECT_FALSE(ReadScoreFile());  // score 0 is no record: no file
}

}  // namespace
}  // namespace zavok
