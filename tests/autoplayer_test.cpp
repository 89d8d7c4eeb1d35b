// The scripted player that makes the replays: it beats the boss, it can lose
// on purpose, and what it records plays back to the same game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "app/replay.h"
#include "shell/game.h"
#include "shell/scores.h"
#include "support/autoplayer.h"

namespace zavok::testing {
namespace {

namespace fs = std::filesystem;

// Each game runs in its own empty working directory, where the best-score
// file lives.
class AutoplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        std::string dir = (fs::temp_directory_path() / "zavok-bot-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        work_ = dir;
        fs::current_path(work_);
    }
    void TearDown() override {
        fs::current_path(home_);
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    static std::vector<char> ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Plays a whole game and keeps the script the bot wrote, line by line as
    // the replay file has it.
    bot::RunSummary Play(bot::Strategy strategy, std::uint64_t seed, std::string& script) {
        bot::BotOptions options;
        options.strategy = strategy;
        bot::Autoplayer player(options);
        script = "# seed " + std::to_string(seed) + "\n";
        return bot::PlayHeadless(player, seed, kMaxFrames, [&](std::int64_t frame, const auto& events, const Game&) {
            for (const bot::BotEvent& e : events) script += std::to_string(frame) + " " + e.Text() + "\n";
        });
    }

    // Plays a replay back the way the headless runner does, through its
    // reading and feeding of input, and checks every hash line on the way.
    // Gives the state hash after the last line's frame.
    static std::uint64_t PlayBack(const std::string& text, Screen& screen, int& hashesChecked) {
        InputScript parsed;
        std::string error;
        EXPECT_TRUE(ParseReplay(text, parsed, error)) << error;
        HeadlessPlatform pf(1000);
        pf.recordDraws = false;
        ScoreMemory best(parsed.best);
        Game game(pf, GameOptions{0, parsed.seed.value_or(1), &best});
        EXPECT_TRUE(game.Startup(game.pf.Millis()));
        std::size_t next = 0;
        hashesChecked = 0;
        for (std::int64_t frame = 1; frame <= parsed.lastFrame; ++frame) {
            while (next < parsed.events.size() && parsed.events[next].frame <= frame)
                ApplyEvent(parsed.events[next++], pf);
            game.Step(game.pf.TakeInput());
            pf.TakeFrame();
            if (const auto want = HashAt(parsed, frame)) {
                EXPECT_EQ(HashText(game.StateHash()), HashText(*want)) << "frame " << frame;
                ++hashesChecked;
            }
        }
        screen = game.flow.screen;
        return game.StateHash();
    }

    static constexpr std::int64_t kMaxFrames = 40000;
    fs::path home_, work_;
};

TEST_F(AutoplayerTest, WinBeatsTheBossAndItsScriptReplaysToTheSameGame) {
    // A best score below anything the bot earns: a game that went to GAME
    // OVER instead of the credits would overwrite it.
    const std::vector<char> best = {7, 0, 0, 0};
    {
        std::ofstream out("Scores.dat", std::ios::binary);
        out.write(best.data(), static_cast<std::streamsize>(best.size()));
    }
    bot::Autoplayer player;
    std::string replay;
    const bot::RunSummary sum = bot::RecordReplay(player, 1, kMaxFrames, "0.1.0", replay);

    EXPECT_EQ(sum.finalScreen, Screen::Credits);
    EXPECT_LE(sum.bossEnergy, 0) << "the credits came some other way than the boss's defeat";
    EXPECT_GE(sum.levelFrame, 7500);
    EXPECT_GT(sum.score, 0);
    EXPECT_LT(sum.frames, kMaxFrames);
    EXPECT_EQ(ReadBytes("Scores.dat"), best);
    EXPECT_EQ(replay.find(" p\n"), std::string::npos) << "P skips to the credits: the bot must never press it";

    // The replay reads as one, and fed to a fresh game the way the runner
    // feeds it, it stays in step at every hash line and ends in the same state.
    Screen replayed = Screen::Title;
    int hashes = 0;
    EXPECT_EQ(HashText(PlayBack(replay, replayed, hashes)), HashText(sum.hash));
    EXPECT_EQ(replayed, Screen::Credits);
    // A hash line every 300 frames, and the end line (which may share the
    // last frame with one).
    EXPECT_EQ(hashes, static_cast<int>(sum.frames / kHashEvery) + (sum.frames % kHashEvery != 0 ? 1 : 0));
    EXPECT_NE(replay.find("\n# best 7\n"), std::string::npos) << "the header carries the best score it started with";
    EXPECT_EQ(replay.substr(replay.rfind('\n', replay.size() - 2) + 1),
              std::to_string(sum.frames) + " end " + HashText(sum.hash) + "\n");
}

TEST_F(AutoplayerTest, LoseEndsTheGameByLosingEveryLife) {
    std::string script;
    const bot::RunSummary sum = Play(bot::Strategy::Lose, 3, script);
    EXPECT_EQ(sum.finalScreen, Screen::GameOver);
    EXPECT_EQ(sum.lives, -1) << "the game ended with lives left (Esc?)";
    EXPECT_LT(sum.levelFrame, 7300);
    EXPECT_EQ(script.find(" space\n"), std::string::npos) << "the losing bot never fires";
    EXPECT_EQ(script.find("esc"), std::string::npos);
}

TEST_F(AutoplayerTest, SendsOnlyChangesOfTheKeysItHolds) {
    // Over a played game: a key goes down only when up and up only when
    // down, and opposite arrows are never held together.
    for (const bot::Strategy strategy : {bot::Strategy::Win, bot::Strategy::Weave}) {
        SCOPED_TRACE(bot::StrategyName(strategy));
        bot::BotOptions options;
        options.strategy = strategy;
        bot::Autoplayer player(options);
        std::set<int> held;
        int faults = 0, opposite = 0, presses = 0;
        bot::PlayHeadless(player, 2, 3000, [&](std::int64_t, const auto& events, const Game& g) {
            for (const bot::BotEvent& e : events) {
                if (e.kind == bot::BotEvent::Down) {
                    faults += held.insert(e.key).second ? 0 : 1;
                    ++presses;
                }
                if (e.kind == bot::BotEvent::Up) faults += held.erase(e.key) == 0;
            }
            if (held.count(vk::Left) && held.count(vk::Right)) ++opposite;
            if (held.count(vk::Up) && held.count(vk::Down)) ++opposite;
            // Leaving the level flushes the keys: start again from nothing.
            if (g.flow.screen != Screen::Level) held.clear();
        });
        EXPECT_EQ(faults, 0);
        EXPECT_EQ(opposite, 0);
        EXPECT_GT(presses, 2);
    }
}

TEST(AutoplayerNames, EventTextsAreScriptLines) {
    struct Case {
        bot::BotEvent event;
        const char* text;
    };
    const Case cases[] = {
        {{bot::BotEvent::Down, vk::Space}, "down space"}, {{bot::BotEvent::Up, vk::Left}, "up left"},
        {{bot::BotEvent::Tap, vk::Enter}, "tap enter"},    {{bot::BotEvent::Tap, vk::Esc}, "tap esc"},
        {{bot::BotEvent::Down, vk::Down}, "down down"},   {{bot::BotEvent::Tap, 65}, "tap 65"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.Text(), c.text);
        InputScript parsed;
        std::string error;
        ASSERT_TRUE(ParseInputScript("5 " + c.event.Text(), parsed, error)) << error;
        ASSERT_EQ(parsed.events.size(), 1u);
        EXPECT_EQ(parsed.events[0].code, c.event.key) << c.text;
        EXPECT_EQ(parsed.events[0].frame, 5);
    }
    bot::Strategy s{};
    EXPECT_TRUE(bot::ParseStrategy("weave", s));
    EXPECT_EQ(s, bot::Strategy::Weave);
    EXPECT_FALSE(bot::ParseStrategy("Win", s));
}

}  // namespace
}  // namespace zavok::testing
