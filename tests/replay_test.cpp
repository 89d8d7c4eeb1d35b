// Replays: the recorder's lines for each change of input, the reader's
// header and hash lines, a recorded game played back by zavok-headless, and
// files that are damaged or hostile.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless/dump.h"
#include "platform/headless/headless.h"
#include "platform/random.h"
#include "app/replay.h"
#include "shell/game.h"
#include "core/game_input.h"
#include "shell/scores.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// ---- the recorder: a change of input and the lines it becomes ----

TEST(ReplayRecorder, EachChangeOfInputBecomesLinesThatReproduceIt) {
    using Poke = std::function<void(InputState&)>;
    struct Case {
        const char* what;
        Poke before, after;  // after is applied on top of before
        std::vector<std::string> lines;
    };
    const Poke none = [](InputState&) {};
    // A key's held state before; its presses in the frame, and whether a
    // going down or up set its held state.
    const auto key = [](std::size_t k, bool held, int presses = 0, bool set = false) {
        return [=](InputState& in) {
            in.held[k] = held;
            in.presses[k] += presses;
            in.keySet[k] = set;
        };
    };
    const Case cases[] = {
        {"nothing", none, none, {}},
        {"a key goes down", none, key(vk::Right, true, 1, true), {"7 down right"}},
        {"a held key is let go", key(vk::Left, true), key(vk::Left, false, 0, true), {"7 up left"}},
        {"pressed and let go between two frames", none, key(vk::Space, false, 1, true), {"7 tap space"}},
        {"held, let go and pressed again", key(vk::Up, true), key(vk::Up, true, 1, true), {"7 down up"}},
        {"a tap of a held key", key(vk::Up, true), key(vk::Up, true, 1), {"7 tap up"}},
        {"down, up, down", none, key(vk::Enter, true, 2, true), {"7 down enter", "7 tap enter"}},
        {"held, pressed again, let go", key(vk::Esc, true), key(vk::Esc, false, 1, true), {"7 tap esc", "7 up esc"}},
        {"three taps of a key without a name", none, key(65, false, 3), {"7 tap 65", "7 tap 65", "7 tap 65"}},
        {"p and the highest code", none,
         [&](InputState& in) { key(vk::P, true, 1, true)(in); key(255, true, 1, true)(in); },
         {"7 down p", "7 down 255"}},
        {"two left clicks; the right button is not the game's", none,
         [](InputState& in) {
             in.mousePresses[1] += 2;
             in.mousePresses[3] += 1;
         },
         {"7 click", "7 click"}},
        {"a joypad comes with a button held and its stick pushed", none,
         [](InputState& in) {
             in.joyPresent = true;
             in.joyButtons[31] = true;
             in.joyAxes = {-1.0f, 0.1f};
         },
         {"7 joy-button 31 down", "7 joy-axis x -1", "7 joy-axis y 0.1"}},
        {"a joypad comes at rest", none, [](InputState& in) { in.joyPresent = true; }, {}},
        {"the joypad goes while in use",
         [](InputState& in) {
             in.joyPresent = true;
             in.joyButtons[2] = true;
             in.joyAxes = {1.0f, -0.3333333432674407958984375f};
         },
         [](InputState& in) {
             in.joyPresent = false;
             in.joyButtons.fill(false);
             in.joyAxes = {0.0f, 0.0f};
         },
         {"7 joy-button 2 up", "7 joy-axis x 0", "7 joy-axis y 0"}},
        {"an axis moves by the smallest step",
         [](InputState& in) {
             in.joyPresent = true;
             in.joyAxes[1] = 0.5f;
         },
         [](InputState& in) { in.joyAxes[1] = 0.50000006f; },
         {"7 joy-axis y 0.50000006"}},
        {"the window is closed", none, [](InputState& in) { in.quit = true; }, {"7 quit"}},
        {"a close request already seen", [](InputState& in) { in.quit = true; }, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputState before{}, after{};
        c.before(before);
        after = before;
        after.NextFrame();  // the frame's presses and marks are its own
        c.after(after);
        std::string text;
        AppendInputEvents(7, before, after, text);
        EXPECT_EQ(Lines(text), c.lines);

        // Read back and applied on top of the state before, the lines give
        // the game the very input it had, whether or not it had let go of
        // the keys (as a change of screen does).
        InputScript script;
        std::string error;
        ASSERT_TRUE(ParseInputScript(text, script, error)) << error;
        HeadlessPlatform pf;
        pf.Input() = before;
        pf.Input().NextFrame();
        for (const ScriptEvent& e : script.events) ApplyEvent(e, pf);
        const InputState& got = pf.Input();
        EXPECT_EQ(got.held, after.held);
        EXPECT_EQ(got.presses, after.presses);
        EXPECT_EQ(got.mousePresses[1], after.mousePresses[1]);
        for (const bool letGo : {false, true}) {
            GameInput want, have;
            InputState start = before;
            start.keySet.fill(true);
            want.Take(start);
            have.Take(start);
            if (letGo) {
                want.FlushKeys();
                have.FlushKeys();
            }
            want.Take(after);
            have.Take(got);
            for (int k = 0; k < kKeyCount; ++k) EXPECT_EQ(have.KeyDown(k), want.KeyDown(k)) << "key " << k << letGo;
        }
        for (int b = 0; b < kJoyButtons; ++b) {
            const bool want = after.joyPresent && after.joyButtons[static_cast<std::size_t>(b)];
            EXPECT_EQ(pf.JoyButtonDown(b), want) << "button " << b;
        }
        for (int a = 0; a < 2; ++a) {
            const float want = after.joyPresent ? after.joyAxes[static_cast<std::size_t>(a)] : 0.0f;
            EXPECT_EQ(pf.JoyAxis(a), want) << "axis " << a;
        }
        EXPECT_EQ(got.quit, after.quit);
    }
}

TEST(ReplayRecorder, HeaderFirstThenEventsAHashEvery300FramesAndTheEnd) {
    HeadlessPlatform pf;
    Game game(pf, GameOptions{0, 31337});
    ASSERT_TRUE(game.Startup(game.pf.Millis()));
    // A joypad already plugged in at start-up, its button 5 held: a replay
    // starts with no joypad, so the first frame must say so.
    pf.Input().joyPresent = true;
    pf.Input().joyButtons[5] = true;
    ReplayRecorder rec(31337, "9.8.7", -42);
    std::vector<std::uint64_t> hashes;
    for (int frame = 1; frame <= 601; ++frame) {
        if (frame == 2) pf.TapKey(vk::Enter);
        if (frame == 450) pf.KeyEvent(vk::Up, true);
        const InputState in = pf.TakeInput();
        rec.BeforeFrame(in);
        ASSERT_TRUE(game.Step(in));
        rec.AfterFrame(game);
        pf.TakeFrame();
        if (frame % 300 == 0) hashes.push_back(game.StateHash());
    }
    EXPECT_EQ(rec.Frame(), 601);
    rec.Finish(game);
    const std::vector<std::string> want = {
        "# zavok replay 1", "# seed 31337",    "# version 9.8.7", "# best -42", "# layout 2", "# rules 1",
        "1 joy-button 5 down", "2 tap enter", "300 hash " + HashText(hashes[0]),
        "450 down up",      "600 hash " + HashText(hashes[1]), "601 end " + HashText(game.StateHash()),
    };
    EXPECT_EQ(Lines(rec.TakeText()), want);
    EXPECT_EQ(rec.TakeText(), "");  // taken once
    EXPECT_EQ(HashText(0x0123456789abcdefull), "0123456789abcdef");
    EXPECT_EQ(HashText(0xf), "000000000000000f");
}

// ---- the reader: hash and header lines ----

TEST(ReplayScript, HashAndHeaderLinesAreRead) {
    const std::string text =
        "# zavok replay 1\r\n"
        "# seed 18446744073709551615\n"
        "# version 0.1.0-rc1\n"
        "# best -2147483648\n"
        "# strategy weave\n"
        "1 tap enter\n"
        "300 hash ffffffffffffffff\n"
        "301 down space\n"
        "600\thash  0000000000000001\n"
        "777 hash 00000000000000ab\n"
        "777 end 00000000000000cd\n"
        "# nothing but comments after it\n\n";
    InputScript s;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, s, error)) << error;
    EXPECT_TRUE(s.replay);
    EXPECT_EQ(*s.seed, 18446744073709551615ull);
    EXPECT_EQ(s.gameVersion, "0.1.0-rc1");
    EXPECT_EQ(s.best, -2147483647 - 1);
    ASSERT_EQ(s.events.size(), 2u);
    ASSERT_EQ(s.hashes.size(), 3u);
    EXPECT_EQ(s.hashes[0].frame, 300);
    EXPECT_EQ(s.hashes[0].hash, 0xffffffffffffffffull);
    EXPECT_EQ(s.hashes[0].line, 7);
    ASSERT_TRUE(s.end);
    EXPECT_EQ(s.end->frame, 777);
    EXPECT_EQ(s.end->hash, 0xcdu);
    EXPECT_EQ(s.end->line, 11);
    EXPECT_EQ(s.hashes[2].frame, 777);
    EXPECT_EQ(s.hashes[2].hash, 0xabu);
    EXPECT_EQ(s.lastFrame, 777);
    EXPECT_EQ(HashAt(s, 777), 0xcdu) << "the end line is the last frame's hash";
    EXPECT_EQ(HashAt(s, 600), 1u);
    EXPECT_EQ(HashAt(s, 601), std::nullopt);
    std::string why;
    EXPECT_TRUE(ReplayComplete(s, why));
    EXPECT_EQ(VersionWarning(s, "0.1.0-rc1"), "");
    EXPECT_NE(VersionWarning(s, "0.2.0").find("recorded by zavok '0.1.0-rc1', this is zavok 0.2.0"), std::string::npos)
        << VersionWarning(s, "0.2.0");

    // Without "# best" a replay starts from 0; without an end line it is
    // read, but cannot be checked to its end.
    ASSERT_TRUE(ParseReplay("# zavok replay 1\n# seed 3\n5 tap enter\n", s, error)) << error;
    EXPECT_EQ(s.best, 0);
    EXPECT_FALSE(s.end);
    EXPECT_FALSE(ReplayComplete(s, why));
    EXPECT_NE(why.find("truncated"), std::string::npos) << why;

    // A plain script may carry hash lines too, in any order; a "# version"
    // line is only a comment there.
    ASSERT_TRUE(ParseInputScript("# version one two\n900 hash 0000000000000002\n5 tap esc\n30 hash "
                                 "0000000000000003\n",
                                 s, error))
        << error;
    EXPECT_FALSE(s.replay);
    ASSERT_EQ(s.hashes.size(), 2u);
    EXPECT_EQ(s.hashes[0].frame, 30);
    EXPECT_EQ(s.hashes[1].frame, 900);
    EXPECT_EQ(s.lastFrame, 900);
}

TEST(ReplayScript, BadHashAndHeaderLinesAreNamed) {
    const std::string head = "# zavok replay 1\n# seed 3\n";  // lines 1 and 2
    struct Case {
        std::string text;
        int line;
        const char* says;
        bool replayOnly = false;  // only ParseReplay refuses it
    } cases[] = {
        {"5 hash 0123456789ABCDEF", 1, "lower-case"},
        {"5 hash 0123456789abcde", 1, "16"},
        {"5 hash 0123456789abcdef0", 1, "16"},
        {"5 hash 0123456789abcdeg", 1, "16"},
        {"5 hash 0x23456789abcdef", 1, "16"},
        {"5 hash -123456789abcdef", 1, "16"},
        {"5 hash", 1, "16 hex digits"},
        {"5 hash 0123456789abcdef extra", 1, "unexpected 'extra'"},
        {"0 hash 0123456789abcdef", 1, "from 1 on"},
        {"99999999999999999999 hash 0123456789abcdef", 1, "too large"},
        {"1 tap enter\n9223372036854775808 tap enter", 2, "too large"},
        {"7 hash 0123456789abcdef\n\n7 hash 0123456789abcdef", 3, "second hash line for frame 7"},
        {"# note\n# zavok replay 1\n# seed 3", 2, "first line"},
        {"# zavok replay 2\n# seed 3", 1, "format '2'"},
        {"# zavok replay\n# seed 3", 1, "format number"},
        {"# zavok replay 1 again\n# seed 3", 1, "format number"},
        {"# zavok replay 1\n1 tap enter\n# seed 3", 2, "no '# seed'"},
        {"# zavok replay 1\n# version 1\n", 2, "without a '# seed'"},
        {"# zavok replay 1", 1, "without a '# seed'"},
        {head + "# seed 4", 3, "second '# seed'"},
        {head + "# version 1\n# version 2", 4, "second '# version'"},
        {head + "# version", 3, "one word"},
        {head + "# version 1 2", 3, "one word"},
        {head + "1 tap enter\n# version 1", 4, "in the header"},
        {head + "5 tap enter\n4 tap esc", 4, "frame order"},
        {head + "5 tap enter\n5 hash 0123456789abcdef\n5 tap esc", 5, "after the hash line"},
        {head + "9 hash 0123456789abcdef\n8 hash 0123456789abcdef", 4, "frame order"},
        {head + "9 hash 0123456789abcdef\n9 hash 0123456789abcdef", 4, "second hash line"},
        {head + "299 tap enter\n300 tap esc\n301 tap esc", 5, "frame 300, which has no hash line"},
        {head + "300 hash 0123456789abcdef\n900 hash 0123456789abcdef", 4, "frame 600, which has no hash line"},
        {head + "9000000000000000000 tap enter", 3, "no hash line"},
        {head + "# best 5\n# best 6", 4, "second '# best'"},
        {head + "# best 1.5", 3, "'# best' wants one whole number"},
        {head + "# best 2147483648", 3, "'# best' wants one whole number"},
        {head + "# best", 3, "'# best' wants one whole number"},
        {head + "1 tap enter\n# best 5", 4, "in the header"},
        {head + "5 end 0123456789abcdef\n6 tap enter", 4, "follow the end line (line 3)"},
        {head + "5 end 0123456789abcdef\n5 end 0123456789abcdef", 4, "follow the end line"},
        {head + "5 end 0123456789abcdef\n5 hash 0123456789abcdef", 4, "follow the end line"},
        {head + "5 tap enter\n4 end 0123456789abcdef", 4, "the end at frame 4 comes after frame 5"},
        {head + "5 end 0123456789ABCDEF", 3, "lower-case"},
        {head + "5 end", 3, "an end line wants 16 hex digits after 'end'"},
        {head + "299 tap enter\n301 end 0123456789abcdef", 4, "past frame 300, which has no hash line"},
        {"9 tap enter\n5 end 0123456789abcdef", 2, "comes before frame 9"},
        {"1 tap enter\n", 1, "starts with the line '# zavok replay 1'", true},
        {"", 1, "starts with", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript s;
        std::string error;
        if (!c.replayOnly) {
            EXPECT_FALSE(ParseInputScript(c.text, s, error));
            EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        } else {
            EXPECT_TRUE(ParseInputScript(c.text, s, error)) << error;
        }
        error.clear();
        EXPECT_FALSE(ParseReplay(c.text, s, error));
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// ---- the program ----

struct RunResult {
    int status = -1;
    std::string out, err;
};

class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zavok-replay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream f(Path(name), std::ios::binary);
        f << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    // Runs zavok-headless in a fresh directory of its own (no best-score
    // file unless `prepare` puts one there), under a time limit so that a
    // hang fails instead of stalling.
    RunResult Exec(const std::string& args, const std::function<void(const fs::path&)>& prepare = {}) {
        const fs::path run = dir_ / ("run" + std::to_string(++runs_));
        fs::create_directories(run);
        if (prepare) prepare(run);
        lastRun_ = run;
        const std::string cmd =
            "cd '" + run.string() + "' && timeout 120 '" ZAVOK_HEADLESS_BIN "' " + args + " 2>'" + Path("stderr.txt") + "'";
        RunResult r;
        std::FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[1 << 15];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int ws = pclose(p);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        r.err = Read("stderr.txt");
        return r;
    }

    fs::path dir_, lastRun_;
    int runs_ = 0;
};

// Plays a game in this process as a windowed program would: a "backend"
// pokes the platform's input between frames (several changes in one frame,
// a joypad coming and going, clicks), the recorder writes what reached the
// game. Returns the recording; `dump` gets the game's JSON Lines.
struct RecordedGame {
    std::string replay;
    std::string dump;
    std::int64_t frames = 0;
    bool levelSeen = false;
    bool ended = false;
    std::string verified;  // the summary line --verify must print for it
    std::string report;    // all that --verify prints: that line, and what the replay cannot show
};

// The game keeps its best score in the working directory: each game here
// runs in a fresh one, as zavok-headless does in Exec.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : home_(fs::current_path()) {
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~InDirectory() { fs::current_path(home_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    fs::path home_;
};

std::string ReadAll(std::FILE* f) {
    std::string out;
    std::rewind(f);
    char buf[1 << 15];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

RecordedGame PlayAndRecord(const fs::path& dir, std::uint64_t seed, std::int64_t quitAt) {
    RecordedGame out;
    InDirectory cwd(dir);
    HeadlessPlatform pf(1000);
    pf.recordDraws = false;
    Game game(pf, GameOptions{0, seed});
    if (!game.Startup(game.pf.Millis())) return out;
    const std::int32_t best = game.ReadBestScore();
    ReplayRecorder rec(seed, ZAVOK_VERSION_FOR_TESTS, best);
    std::FILE* dumpFile = std::tmpfile();
    Random noise;
    noise.Seed(seed);
    const int keys[] = {vk::Left, vk::Right, vk::Up, vk::Down, vk::Space, 200};
    {
        DumpWriter dump(dumpFile);
        for (std::int64_t frame = 1;; ++frame) {
            InputState& in = pf.Input();
            if (frame == 3) pf.MouseClick(1);  // PLAY
            if (frame == quitAt) in.quit = true;
            if (frame > 160 && frame < 1100) {
                for (int n = noise.Int(0, 2); n > 0; --n) {
                    const int k = keys[noise.Int(0, 5)];
                    switch (noise.Int(0, 9)) {
                        case 0: pf.KeyEvent(k, true); break;
                        case 1: pf.KeyEvent(k, false); break;
                        case 2:  // pressed and let go within one frame
                            pf.KeyEvent(k, true);
                            pf.KeyEvent(k, false);
                            break;
                        case 3: in.joyPresent = !in.joyPresent; break;
                        case 4: in.joyButtons[1] = !in.joyButtons[1]; break;
                        case 5: in.joyAxes[0] = static_cast<float>(noise.Int(-1, 1)); break;
                        case 6: in.joyAxes[1] = noise.Real(-1.0f, 1.0f); break;
                        case 7: pf.MouseClick(noise.Int(1, 3)); break;
                        default: break;
                    }
                }
            }
            // Then out: Esc to game over, Space to the title, Esc. A click
            // left pending from the level starts a new game on the title
            // first, so this goes on until the game has ended.
            if (frame >= 1100 && frame % 10 == 0) pf.TapKey(game.flow.screen == Screen::GameOver ? vk::Space : vk::Esc);
            const InputState frameInput = pf.TakeInput();
            rec.BeforeFrame(frameInput);
            const Screen running = game.flow.screen;
            const bool goesOn = game.Step(frameInput);
            rec.AfterFrame(game);
            dump.Frame(frame, ScreenName(running), game, pf, false);
            pf.TakeFrame();
            out.levelSeen = out.levelSeen || running == Screen::Level;
            out.frames = frame;
            if (!goesOn) {
                out.ended = true;
                dump.Exit(frame, game.flow.exitStatus);
                break;
            }
            if (frame > 5000) break;  // never: the script ends the game
        }
    }
    out.dump = ReadAll(dumpFile);
    std::fclose(dumpFile);
    rec.Finish(game);
    out.replay = rec.TakeText();
    out.verified = "verified: frames " + std::to_string(out.frames) + " screen " + ScreenName(game.flow.screen) +
                   " score " + std::to_string(game.run.score) + " lives " + std::to_string(game.run.lives) + " levelFrame " +
                   std::to_string(game.run.levelFrame) + " hash " + HashText(game.StateHash()) + "\n";
    // This game never reaches the credits.
    out.report = out.verified + "the best score " + std::to_string(best) +
                 " of the header is the player's claim, not checked: a replay proves that its inputs give this game, "
                 "not who played it\n";
    return out;
}

TEST_F(ReplayRun, ARecordedGamePlaysBackTheSameFrameForFrame) {
    // One game left through game over, title and Esc; one closed in the level.
    for (const std::int64_t quitAt : {std::int64_t{-1}, std::int64_t{777}}) {
        SCOPED_TRACE("quit at " + std::to_string(quitAt));
        const RecordedGame g = PlayAndRecord(Path("play" + std::to_string(quitAt)), 4242, quitAt);
        ASSERT_TRUE(g.ended);
        ASSERT_GT(g.frames, 300);
        EXPECT_TRUE(g.levelSeen);
        const std::vector<std::string> rec = Lines(g.replay);
        ASSERT_GE(rec.size(), 4u);
        EXPECT_EQ(rec[1], "# seed 4242");
        EXPECT_NE(g.replay.find(" joy-axis y "), std::string::npos);  // the noise reached the recording
        EXPECT_NE(g.replay.find(" click\n"), std::string::npos);
        EXPECT_NE(g.replay.find(" tap "), std::string::npos);
        EXPECT_EQ(rec[3], "# best 0");
        EXPECT_EQ(rec.back(), std::to_string(g.frames) + " end " + g.verified.substr(g.verified.size() - 17, 16));
        if (quitAt > 0) {
            EXPECT_EQ(rec[rec.size() - 2], std::to_string(quitAt) + " quit");
        }
        Write("rec.txt", g.replay);

        const RunResult played = Exec("--input '" + Path("rec.txt") + "' --frames 100000 --dump -");
        EXPECT_EQ(played.status, 0) << played.err;
        EXPECT_EQ(played.err, "");
        EXPECT_EQ(played.out, g.dump);  // every frame, to the last float

        const RunResult verified = Exec("--verify '" + Path("rec.txt") + "'");
        EXPECT_EQ(verified.status, 0) << verified.err;
        EXPECT_EQ(verified.out, g.report);
        EXPECT_NE(g.verified.find(" screen exit score "), std::string::npos) << g.verified;
    }
}

TEST_F(ReplayRun, AReplayOutOfStepIsCaughtAtItsFrame) {
    const RecordedGame g = PlayAndRecord(Path("play"), 99, -1);
    ASSERT_TRUE(g.ended);
    ASSERT_GE(g.frames, 900);
    // The hash of frame 600 with one digit changed.
    std::string tampered = g.replay;
    const auto at = tampered.find("\n600 hash ");
    ASSERT_NE(at, std::string::npos);
    char& digit = tampered[at + 10 + 7];
    digit = digit == '0' ? '1' : '0';
    Write("tampered.txt", tampered);

    const RunResult input = Exec("--input '" + Path("tampered.txt") + "' --frames 100000 --dump -");
    EXPECT_EQ(input.status, 3);
    EXPECT_NE(input.err.find("replay out of step at frame 600"), std::string::npos) << input.err;
    const std::vector<std::string> frames = Lines(input.out);
    ASSERT_EQ(frames.size(), 600u);  // it stops with that frame
    EXPECT_EQ(frames.back().rfind("{\"frame\":600,", 0), 0u);

    const RunResult verify = Exec("--verify '" + Path("tampered.txt") + "'");
    EXPECT_EQ(verify.status, 3);
    EXPECT_NE(verify.err.find("replay out of step at frame 600"), std::string::npos) << verify.err;
    EXPECT_EQ(verify.out, "");

    // A replay with a different seed goes out of step at its first hash.
    std::string reseeded = g.replay;
    reseeded.replace(reseeded.find("# seed 99\n"), 10, "# seed 98\n");
    Write("reseeded.txt", reseeded);
    const RunResult seed = Exec("--verify '" + Path("reseeded.txt") + "'");
    EXPECT_EQ(seed.status, 3);
    EXPECT_NE(seed.err.find("replay out of step at frame 300"), std::string::npos) << seed.err;

    // The game ends (Esc on the title) while the replay still goes on.
    std::string goesOn = g.replay.substr(0, g.replay.rfind(std::to_string(g.frames) + " end "));
    goesOn += std::to_string(g.frames + 2) + " tap enter\n" + std::to_string(g.frames + 2) + " end 0123456789abcdef\n";
    Write("longer.txt", goesOn);
    const RunResult longer = Exec("--verify '" + Path("longer.txt") + "'");
    EXPECT_EQ(longer.status, 3);
    EXPECT_NE(longer.err.find("replay out of step at frame " + std::to_string(g.frames)), std::string::npos)
        << longer.err;

    // A part of a replay is never called verified: --verify takes no --frames.
    const RunResult part = Exec("--verify '" + Path("tampered.txt") + "' --frames 599");
    EXPECT_EQ(part.status, 2) << part.err;
    EXPECT_EQ(part.err,
              "zavok-headless: --verify checks the whole replay: it cannot be given with --frames\n"
              "Try 'zavok-headless --help'.\n");
    EXPECT_EQ(part.out, "");
}

// The replay as written, with the lines for which `drop` is true left out.
std::string Without(const std::string& replay, const std::function<bool(const std::string&, std::size_t)>& drop) {
    std::string out;
    const std::vector<std::string> lines = Lines(replay);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!drop(lines[i], i)) out += lines[i] + "\n";
    return out;
}

// The replay with a hash line `hex` for its last frame, before its end line.
std::string WithHashAtEnd(const std::string& replay, const std::string& hex) {
    const std::size_t endLine = replay.rfind('\n', replay.size() - 2) + 1;
    const std::string frame = replay.substr(endLine, replay.find(' ', endLine) - endLine);
    return replay.substr(0, endLine) + frame + " hash " + hex + "\n" + replay.substr(endLine);
}

// A replay is checked to its last frame: whatever is cut off or changed
// after the last hash line, or in a game too short to have one, is caught.
TEST_F(ReplayRun, AReplayIsCheckedToItsLastFrame) {
    const RecordedGame g = PlayAndRecord(Path("play"), 77, -1);
    const RecordedGame shortGame = PlayAndRecord(Path("short"), 78, 250);
    ASSERT_TRUE(g.ended && shortGame.ended);
    ASSERT_EQ(shortGame.frames, 250);
    const std::vector<std::string> lines = Lines(g.replay);
    const std::string end = std::to_string(g.frames);
    ASSERT_NE(g.frames % kHashEvery, 0) << "the last frame has a hash line of its own";
    // The last event: the Esc on the title that ends the program.
    std::size_t lastEvent = lines.size() - 2;
    ASSERT_NE(lines[lastEvent].find(" tap esc"), std::string::npos) << lines[lastEvent];
    ASSERT_EQ(shortGame.replay.find(" hash "), std::string::npos) << "no hash line before frame 300";
    struct Case {
        const char* what;
        std::string text;
        int status;
        std::string says;  // on standard error
    } cases[] = {
        {"as recorded", g.replay, 0, ""},
        {"without its end line", Without(g.replay, [&](auto&, std::size_t i) { return i + 1 == lines.size(); }), 3,
         "replay truncated"},
        {"cut after its first half", Without(g.replay, [&](auto&, std::size_t i) { return i >= lines.size() / 2; }), 3,
         "replay truncated"},
        {"the last event gone", Without(g.replay, [&](auto&, std::size_t i) { return i == lastEvent; }), 3,
         "replay out of step at frame " + end},
        {"the last event turned into another",
         Without(g.replay, [&](auto&, std::size_t) { return false; }).replace(
             g.replay.find(lines[lastEvent]), lines[lastEvent].size(), end + " tap space"),
         3, "replay out of step at frame " + end},
        {"shorter than 300 frames, as recorded", shortGame.replay, 0, ""},
        {"shorter than 300 frames, the click on PLAY gone",
         Without(shortGame.replay, [](const std::string& l, std::size_t) { return l == "3 click"; }), 3,
         "replay out of step at frame 250"},
        {"a wrong hash line at the end line's frame", WithHashAtEnd(g.replay, "0123456789abcdef"), 3,
         "replay out of step at frame " + end + ": hash 0123456789abcdef expected"},
        {"the right hash line at the end line's frame", WithHashAtEnd(g.replay, g.verified.substr(g.verified.size() - 17, 16)),
         0, ""},
        {"recorded by another version",
         std::string(g.replay).replace(g.replay.find("# version "), 10 + std::strlen(ZAVOK_VERSION_FOR_TESTS),
                                       "# version 9.9.9"),
         0, "warning: the replay was recorded by zavok '9.9.9', this is zavok " ZAVOK_VERSION_FOR_TESTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("case.txt", c.text);
        const RunResult r = Exec("--verify '" + Path("case.txt") + "'");
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.says.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_EQ(r.out.rfind("verified: ", 0) == 0, c.status == 0) << r.out;
    }
}

// A replay plays against the best score it was recorded with, in memory:
// whatever best-score file lies where it is checked changes nothing, and is
// neither read nor written.
TEST_F(ReplayRun, CheckingAReplayLeavesTheBestScoreFileAlone) {
    const fs::path recordedIn = Path("play");
    fs::create_directories(recordedIn);
    {
        std::ofstream f(recordedIn / "Scores.dat", std::ios::binary);
        f.write("\x88\x13\0\0", 4);  // 5000
    }
    const RecordedGame g = PlayAndRecord(recordedIn, 4242, -1);
    ASSERT_TRUE(g.ended);
    ASSERT_NE(g.replay.find("\n# best 5000\n"), std::string::npos);
    Write("rec.txt", g.replay);
    const struct {
        const char* what;
        std::optional<std::string> file;  // Scores.dat where it is checked
    } cases[] = {
        {"no file", std::nullopt},
        {"a higher best score", std::string("\x3F\x42\x0F\0", 4)},  // 999999
        {"a lower best score", std::string("\x01\0\0\0", 4)},
        {"a file of junk", std::string("junk and more")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* how : {"--verify", "--input"}) {
            SCOPED_TRACE(how);
            const RunResult r = Exec(std::string(how) + " '" + Path("rec.txt") + "'" +
                                         (how[2] == 'i' ? " --frames 100000 --dump -" : ""),
                                     [&](const fs::path& run) {
                                         if (!c.file) return;
                                         std::ofstream f(run / "Scores.dat", std::ios::binary);
                                         f << *c.file;
                                         fs::permissions(run / "Scores.dat", fs::perms::owner_read | fs::perms::group_read);
                                     });
            EXPECT_EQ(r.status, 0) << r.err;
            if (how[2] == 'v') {
                EXPECT_EQ(r.out, g.report);
                EXPECT_NE(r.out.find("\nthe best score 5000 of the header is the player's claim, not checked"),
                          std::string::npos);
            } else {
                EXPECT_EQ(r.out, g.dump);
            }
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(lastRun_)) left.push_back(e.path().filename().string());
            EXPECT_EQ(left, c.file ? std::vector<std::string>{"Scores.dat"} : std::vector<std::string>{});
            if (c.file) {
                std::ifstream f(lastRun_ / "Scores.dat", std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), *c.file);
            }
        }
    }
}

// The windowed program's playback, with a backend that keeps pumping real
// input (keys, clicks, a joypad) and now and then pumps twice for one frame,
// as it does while paused.
TEST_F(ReplayRun, PlayedInAWindowOnlyTheReplayAndACloseRequestReachTheGame) {
    const RecordedGame g = PlayAndRecord(Path("play"), 4242, -1);
    ASSERT_TRUE(g.ended);
    // The recording up to frame 400 (in the level), ending with Right held.
    std::string cut;
    for (const std::string& line : Lines(g.replay))
        if (line[0] == '#' || std::stoll(line) <= 400) cut += line + "\n";
    cut += "400 down right\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseReplay(cut, script, error)) << error;
    const std::vector<std::string> recorded = Lines(g.dump);

    for (const bool tampered : {false, true}) {
        SCOPED_TRACE(tampered ? "tampered" : "as recorded");
        InputScript s = script;
        if (tampered) s.hashes[0].hash ^= 1;
        InDirectory cwd(Path(tampered ? "window-tampered" : "window"));
        HeadlessPlatform pf(1000);
        pf.recordDraws = false;
        ReplayPlayer player(std::move(s));
        Game game(pf, GameOptions{0, player.Seed()});
        ASSERT_TRUE(game.Startup(game.pf.Millis()));
        pf.Input().joyPresent = true;  // a real joypad, open from the start
        Random noise;
        noise.Seed(5);
        std::FILE* dumpFile = std::tmpfile();
        std::int64_t ended = 0;
        std::string outOfStep;
        {
            DumpWriter dump(dumpFile);
            for (std::int64_t frame = 1; frame <= 500 && !ended && outOfStep.empty(); ++frame) {
                for (int pumps = noise.Int(1, 2); pumps > 0; --pumps) {
                    InputState& real = pf.Input();
                    pf.KeyEvent(vk::Esc, true);
                    pf.KeyEvent(vk::P, noise.Int(0, 1) == 1);
                    pf.TapKey(vk::Enter);
                    pf.MouseClick(1);
                    real.joyButtons[2] = noise.Int(0, 1) == 1;
                    real.joyAxes[0] = -1.0f;
                    if (frame == 450) real.quit = true;  // the window's close button
                }
                const InputState in = player.NextFrame(pf.TakeInput());
                EXPECT_EQ(player.Frame(), frame);
                if (frame == 400 || frame == 401) {
                    EXPECT_EQ(in.held[vk::Right], frame == 400);  // the replay over, nothing is held
                }
                const Screen running = game.flow.screen;
                const bool goesOn = game.Step(in);
                dump.Frame(frame, ScreenName(running), game, pf, false);
                pf.TakeFrame();
                if (!player.AfterFrame(game, error)) outOfStep = error;
                if (!goesOn) ended = frame;
            }
        }
        const std::vector<std::string> played = Lines(ReadAll(dumpFile));
        std::fclose(dumpFile);
        if (tampered) {
            EXPECT_EQ(outOfStep.rfind("replay out of step at frame 300: hash ", 0), 0u) << outOfStep;
            EXPECT_EQ(played.size(), 300u);
            continue;
        }
        EXPECT_EQ(outOfStep, "");
        EXPECT_EQ(ended, 450);  // the close request got through
        ASSERT_GE(played.size(), 450u);
        for (std::size_t i = 0; i < 399; ++i) ASSERT_EQ(played[i], recorded[i]) << "frame " << i + 1;
        EXPECT_NE(played[400], recorded[400]);  // Right held from frame 400 on, not in the recording
    }
}

// A replay written by hand, finished as the recorder would: played here to
// its last frame, and the end line written after it.
std::string WithEndLine(const std::string& replay) {
    InputScript s;
    std::string error;
    if (!ParseReplay(replay, s, error)) return "cannot read: " + error;
    HeadlessPlatform pf;
    pf.recordDraws = false;
    ScoreMemory best(s.best);
    Game game(pf, GameOptions{0, s.seed, &best});
    if (!game.Startup(game.pf.Millis())) return "no start-up";
    std::size_t next = 0;
    for (std::int64_t frame = 1; frame <= s.lastFrame; ++frame) {
        while (next < s.events.size() && s.events[next].frame <= frame) ApplyEvent(s.events[next++], pf);
        game.Step(game.pf.TakeInput());
        pf.TakeFrame();
    }
    return replay + std::to_string(s.lastFrame) + " end " + HashText(game.StateHash(s.hashLayout)) + "\n";
}

TEST_F(ReplayRun, DamagedAndHostileFilesEndWithTheLineNamed) {
    const std::string head = "# zavok replay 1\n# seed 5\n# version 0.1.0\n";  // lines 1 to 3
    std::string junk;
    Random bytes;
    bytes.Seed(7);
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>(bytes.Int(0, 255));
    struct Case {
        const char* what;
        std::string text;
        std::string says;  // on standard error
    } cases[] = {
        {"no header", "# seed 5\n1 tap enter\n", "line 1: a replay starts with"},
        {"a huge frame", head + "1 tap enter\n99999999999999999999999 tap enter\n", "line 5: the frame"},
        {"a far frame", head + "1 tap enter\n9223372036854775807 tap esc\n", "line 5: frame 9223372036854775807"},
        {"a 10 MB line", head + std::string(10 << 20, '7') + " tap enter\n", "line 4: the frame '7777"},
        {"a 10 MB line of words", head + "1 tap" + std::string(10 << 20, ' ') + "enter x\n", "line 4: unexpected"},
        {"NUL bytes", head + "1 tap en\0ter\n"s, "line 4: unknown key 'en?ter'"},
        {"binary junk", head + junk, "line "},
        {"events out of order", head + "10 tap enter\n9 tap esc\n", "line 5: frame 9 comes after frame 10"},
        {"cut inside a line", head + "1 tap enter\n300 hash 4c39af", "line 5: the hash '4c39af'"},
        {"cut after the frame", head + "1 tap enter\n30", "line 5: an event is missing"},
        {"a second seed", head + "# seed 6\n", "line 4: a second '# seed'"},
        {"a gap in the hashes", head + "1 tap enter\n301 tap esc\n", "line 5: frame 301 is past frame 300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("bad.txt", c.text);
        const RunResult r = Exec("--verify '" + Path("bad.txt") + "' --dump -");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("zavok-headless: replay " + c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_LT(r.err.size(), 300u);  // one short line, junk not echoed
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }

    // A long comment is only a comment.
    Write("comment.txt", WithEndLine(head + "# " + std::string(10 << 20, 'c') + "\n1 tap enter\n2 tap esc\n"));
    const RunResult comment = Exec("--verify '" + Path("comment.txt") + "'");
    EXPECT_EQ(comment.status, 0) << comment.err;
    EXPECT_EQ(comment.out.rfind("verified: frames 2 screen intro ", 0), 0u) << comment.out;

    // Without its header, the same lines are a plain input script.
    Write("plain.txt", "# seed 5\n1 tap enter\n3 tap esc\n");
    const RunResult plain = Exec("--input '" + Path("plain.txt") + "' --frames 3 --dump -");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(Lines(plain.out).size(), 3u);

    // Command lines that make no sense.
    for (const char* args : {"--verify", "--verify x --input y", "--verify x --seed 3", "--verify="}) {
        const RunResult bad = Exec(args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_NE(bad.err.find("\nTry 'zavok-headless --help'.\n"), std::string::npos) << args;
    }
    const RunResult missing = Exec("--verify '" + Path("no-such-file.txt") + "'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the replay"), std::string::npos) << missing.err;
}

// A replay of the input script `script`, recorded as the window records a
// game (seed 5, in a fresh folder), stopped after `frames` frames at most.
std::string RecordScript(const fs::path& dir, const std::string& script, std::int64_t frames) {
    InDirectory cwd(dir);
    InputScript input;
    std::string error;
    EXPECT_TRUE(ParseInputScript(script, input, error)) << error;
    HeadlessPlatform pf(1000);
    pf.recordDraws = false;
    Game game(pf, GameOptions{0, 5});
    if (!game.Startup(pf.Millis())) return {};
    ReplayRecorder rec(5, ZAVOK_VERSION_FOR_TESTS, game.ReadBestScore());
    std::size_t next = 0;
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
        while (next < input.events.size() && input.events[next].frame <= frame) ApplyEvent(input.events[next++], pf);
        const InputState in = pf.TakeInput();
        rec.BeforeFrame(in);
        const bool goesOn = game.Step(in);
        rec.AfterFrame(game);
        pf.TakeFrame();
        if (!goesOn) break;
    }
    rec.Finish(game);
    return rec.TakeText();
}

// A replay says how each game that reached the credits got there: its hashes
// are the same whether the boss was beaten or P skipped to them.
TEST_F(ReplayRun, TheSummarySaysHowEachGameReachedTheCredits) {
    // Two games left with P (the second at 40 points, the first with none), and a third on the title.
    const std::string skipped = RecordScript(Path("p"),
                                             "1 tap enter\n200 down p\n210 up p\n230 tap esc\n"
                                             "240 tap enter\n400 down space\n560 down p\n570 tap esc\n",
                                             600);
    Write("skipped.txt", skipped);
    const RunResult p = Exec("--verify '" + Path("skipped.txt") + "'");
    ASSERT_EQ(p.status, 0) << p.err;
    const std::vector<std::string> lines = Lines(p.out);
    ASSERT_EQ(lines.size(), 4u) << p.out;
    EXPECT_EQ(lines[0].rfind("verified: frames 600 screen title ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "the credits reached at frame 200 with score 0: skipped with P, the boss was not beaten");
    EXPECT_EQ(lines[2].rfind("the credits reached at frame 560 with score ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(": skipped with P, the boss was not beaten"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "the best score 0 of the header is the player's claim, not checked: a replay proves that "
                        "its inputs give this game, not who played it");

    // The boss beaten, in a kept replay; and a header that claims the
    // highest score there is, which no replay can check.
    const std::string win = (fs::path(ZAVOK_SOURCE_DIR) / "tests" / "replays" / "win.txt").string();
    const RunResult beaten = Exec("--verify '" + win + "'");
    ASSERT_EQ(beaten.status, 0) << beaten.err;
    EXPECT_NE(beaten.out.find("\nthe credits reached at frame 7742 with score 124700: the boss was beaten\n"),
              std::string::npos)
        << beaten.out;
    std::ifstream in(win, std::ios::binary);
    std::string claimed(std::istreambuf_iterator<char>(in), {});
    claimed.replace(claimed.find("# best 0\n"), 9, "# best 2147483647\n");
    Write("claimed.txt", claimed);
    const RunResult claim = Exec("--verify '" + Path("claimed.txt") + "'");
    EXPECT_EQ(claim.status, 0) << claim.err;
    EXPECT_NE(claim.out.find("\nthe best score 2147483647 of the header is the player's claim, not checked"),
              std::string::npos)
        << claim.out;
}

// What a replay may cost: its size is known before it is read, nothing that
// is not a file is read, and what it may claim is bounded.
TEST_F(ReplayRun, AReplayCostsNoMoreThanItsBounds) {
    const std::string head = "# zavok replay 1\n# seed 5\n# version " ZAVOK_VERSION_FOR_TESTS "\n# best 0\n";
    // A 2 GB file of nothing (sparse: it takes no room on the disk).
    {
        std::ofstream f(Path("huge.txt"), std::ios::binary);
        f << head;
    }
    fs::resize_file(Path("huge.txt"), std::uintmax_t{2} << 30);
    // Just over 16 MiB, all of it a well-formed replay.
    Write("long.txt", head + "# " + std::string((16 << 20) - head.size(), 'c') + "\n1 tap esc\n1 end 0000000000000000\n");
    // Four hours and a frame: every hash line there, the last event too late.
    std::string hours = head;
    for (std::int64_t f = 300; f <= kMaxReplayFrames; f += 300) hours += std::to_string(f) + " hash 0000000000000000\n";
    Write("hours.txt", hours + std::to_string(kMaxReplayFrames + 1) + " tap esc\n");
    Write("empty.txt", "");
    mkfifo(Path("fifo").c_str(), 0600);  // nothing ever writes to it
    fs::create_directories(Path("folder"));
    const struct {
        std::string file;
        std::string says;  // after "zavok-headless: "
    } cases[] = {
        {Path("huge.txt"), "cannot read the replay '" + Path("huge.txt") + "': it is larger than 16 MiB"},
        {Path("long.txt"), "cannot read the replay '" + Path("long.txt") + "': it is larger than 16 MiB"},
        {"/dev/zero", "cannot read the replay '/dev/zero': it is a device, not a file"},
        {"/dev/urandom", "cannot read the replay '/dev/urandom': it is a device, not a file"},
        {Path("fifo"), "cannot read the replay '" + Path("fifo") + "': it is empty"},
        {Path("empty.txt"), "cannot read the replay '" + Path("empty.txt") + "': it is empty"},
        {Path("folder"), "cannot read the replay '" + Path("folder") + "': it is a folder"},
        {Path("missing.txt"), "cannot read the replay '" + Path("missing.txt") + "': it does not exist"},
        {Path("hours.txt"),
         "replay line " + std::to_string(4 + kMaxReplayFrames / 300 + 1) + ": frame 864001 is past frame 864000, four hours of play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult r = Exec("--verify '" + c.file + "'");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.rfind("zavok-headless: " + c.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // Up to the bound, a session of several games is a replay like any other.
    InputScript script;
    std::string error;
    EXPECT_TRUE(ParseReplay(hours + std::to_string(kMaxReplayFrames) + " end 0000000000000000\n", script, error))
        << error;
    EXPECT_EQ(script.lastFrame, kMaxReplayFrames);
}

// A replay saved by an editor that starts UTF-8 text with a byte order mark.
TEST_F(ReplayRun, AByteOrderMarkIsNotPartOfTheFirstLine) {
    const fs::path lose = fs::path(ZAVOK_SOURCE_DIR) / "tests" / "replays" / "lose.txt";
    std::ifstream in(lose, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    Write("bom.txt", "\xEF\xBB\xBF" + text);
    const RunResult plain = Exec("--verify '" + lose.string() + "'");
    const RunResult marked = Exec("--verify '" + Path("bom.txt") + "'");
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.err, "");
    EXPECT_EQ(marked.out, plain.out);
    // Only at the very start: elsewhere the bytes are not a line's.
    InputScript s;
    std::string error;
    EXPECT_FALSE(ParseInputScript("1 tap enter\n\xEF\xBB\xBF" "2 tap esc\n", s, error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
}

// ---- the replays kept with the tests ----

TEST_F(ReplayRun, KeptReplaysVerifyToTheirExpectedEnd) {
    const fs::path replays = fs::path(ZAVOK_SOURCE_DIR) / "tests" / "replays";
    std::ifstream list(replays / "expected.txt");
    ASSERT_TRUE(list) << "no tests/replays/expected.txt";
    // Each file's lines, in order: the summary line, then the notes.
    std::vector<std::string> listed;
    std::vector<std::string> expected;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string file = line.substr(0, space);
        if (listed.empty() || listed.back() != file) {
            listed.push_back(file);
            expected.emplace_back();
        }
        expected.back() += line.substr(space + 1) + "\n";
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i]);
        const RunResult r = Exec("--verify '" + (replays / listed[i]).string() + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected[i]);
        EXPECT_EQ(expected[i].rfind("verified: ", 0), 0u);
    }
    EXPECT_FALSE(listed.empty());
    // Every replay kept here has its expected end written down.
    for (const auto& entry : fs::directory_iterator(replays)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && name != "expected.txt") {
            EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is not in expected.txt";
        }
    }
}

}  // namespace
}  // namespace zavok

namespace zavok {
namespace {

// The header names the hash layout and the rules of play it was recorded
// under: an older layout still checks, other rules are refused as such.
TEST(ReplayHeader, LayoutAndRulesAreReadAndOtherRulesRefused) {
    const std::string head = "# zavok replay 1\n# seed 1\n";
    struct Case {
        std::string header;
        bool playable;
        const char* why;
    } cases[] = {
        {"", true, ""},  // written before the lines: layout 1, rules 1
        {"# layout 1\n# rules 1\n", true, ""},
        {"# layout 2\n", true, ""},
        {"# rules 2\n", false, "rules of play 2"},
        {"# layout 3\n", false, "layout 3"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(ParseReplay(head + c.header + "1 tap enter\n", script, error)) << c.header << error;
        std::string why;
        EXPECT_EQ(ReplayPlayable(script, why), c.playable) << c.header;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    InputScript script;
    std::string error;
    EXPECT_FALSE(ParseReplay(head + "1 tap enter\n# rules 1\n", script, error));
    EXPECT_FALSE(ParseReplay(head + "# layout x\n", script, error));
}

}  // namespace
}  // namespace zavok
