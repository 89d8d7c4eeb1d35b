// zavok-headless: its input script, its options and the program itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless/input_script.h"
#include "app/headless/runner.h"
#include "platform/platform.h"
#include "core/game_input.h"

namespace zavok {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// ---- the input script ----

TEST(InputScript, LinesItCannotReadAreNamed) {
    // Each text holds one line the parser must refuse, sometimes after lines it accepts, so a case
    // also shows that good lines before the bad one do not shift the count.
    struct Case {
        // A std::string, not a char pointer, so that the case with a zero byte inside "enter"
        // reaches the parser whole instead of ending at "2 tap en".
        std::string text;
        int line;
    } cases[] = {
        {"1 frob", 1},
        {"1 tap enter\n\n# note\n3 tap", 4},
        {"1 tap enter\n2 tap escape", 2},
        {"1 tap 256", 1},
        {"1 tap -1", 1},
        {"0 tap enter", 1},
        {"-5 tap enter", 1},
        {"1 tap enter\n99999999999999999999999 tap enter", 2},
        {"x tap enter", 1},
        {"1.5 tap enter", 1},
        {"7", 1},
        {"1 click 2", 1},
        {"1 quit now", 1},
        {"1 down enter\n1 up enter extra", 2},
        {"1 joy-button 32 down", 1},
        {"1 joy-button 2 sideways", 1},
        {"1 joy-button 2", 1},
        {"1 joy-axis z 0.5", 1},
        {"1 joy-axis x 1.5", 1},
        {"1 joy-axis y -1.01", 1},
        {"1 joy-axis x nan", 1},
        {"1 joy-axis x inf", 1},
        {"1 joy-axis x 1e50", 1},
        {"1 joy-axis y -1e400", 1},
        {"1 joy-axis x 0.5e", 1},
        {"1 joy-axis x", 1},
        {"# seed 4\n# seed x", 2},
        {"# seed -3", 1},
        {"# seed 1 2", 1},
        {"# seed 99999999999999999999999", 1},
        {"1 tap enter\r\n2 tap enter\r\n3 \x01\xff\xfe junk", 3},
        {"1 tap enter\n2 tap en\0ter"s, 2},
        {"1 TAP enter", 1},
    };
    for (const auto& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, s, error)) << c.text;
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << " -> " << error;
        // The range check holds whether char is signed or not: a byte such as 0xff is then either
        // -1 or 255, and both fall outside it.
        for (const char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << error;  // junk is not echoed raw
    }
}

// A stick reading written by hand may be too small for a float: it is the
// stick at rest, not a bad line.
TEST(InputScript, AxisValuesTooSmallForAFloatReadAsZero) {
    // The 1e-40 row is the counterpart of the zeros: it is below the normal float range but still
    // fits a subnormal, so it must not be flattened to 0.
    const struct {
        const char* value;
        float want;
    } cases[] = {{"1e-50", 0.0f}, {"-1e-50", -0.0f}, {"1e-400", 0.0f}, {"0.000000000000000000000000000000000000000000000000001", 0.0f},
                 {"1e-40", 1e-40f}, {"-1", -1.0f}, {"0.99", 0.99f}};
    for (const auto& c : cases) {
        InputScript s;
        std::string error;
        ASSERT_TRUE(ParseInputScript(std::string("1 joy-axis x ") + c.value, s, error)) << c.value << ": " << error;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].value, c.want) << c.value;
        // Needed beside the comparison above, because -0.0f == 0.0f is true: without it "-1e-50"
        // could lose its sign unnoticed.
        EXPECT_EQ(std::signbit(s.events[0].value), std::signbit(c.want)) << c.value;
    }
}

TEST(InputScript, EventsByFrameInFileOrderWithTheSeed) {
    // The frames are out of order on purpose, and the lines mix both kinds of line end, tabs,
    // doubled spaces, a blank line and a line of spaces, none of which may change what is read.
    const std::string text =
        "# a replay\r\n"
        "# seed 42\r\n"
        "\r\n"
        "  \t\n"
        "5 down left\n"
        "3\ttap  enter\n"
        "5 up left\n"
        "# seed 7\n"
        "3 joy-axis y -0.5\n"
        "4 joy-button 31 down\n"
        "9 click\n"
        "9 quit\n"
        "2 down 200\n"
        "6 tap p";  // no newline at the end
    InputScript s;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, s, error)) << error;
    ASSERT_TRUE(s.seed);
    EXPECT_EQ(*s.seed, 42u);  // the first seed line counts
    // The expected order is by frame, and by place in the text within a frame. At frame 3 the tap
    // stands before the axis because its line comes first, so the sort has to be a stable one. For
    // an axis the code is 0 for x and 1 for y.
    struct Want {
        std::int64_t frame;
        ScriptEvent::Kind kind;
        int code;
    } want[] = {
        {2, ScriptEvent::KeyDown, 200},   {3, ScriptEvent::KeyTap, vk::Enter}, {3, ScriptEvent::JoyAxis, 1},
        {4, ScriptEvent::JoyButton, 31},  {5, ScriptEvent::KeyDown, vk::Left}, {5, ScriptEvent::KeyUp, vk::Left},
        {6, ScriptEvent::KeyTap, vk::P},  {9, ScriptEvent::Click, 0},          {9, ScriptEvent::Quit, 0},
    };
    // Fatal, because the loop below indexes want by the position in s.events.
    ASSERT_EQ(s.events.size(), std::size(want));
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        EXPECT_EQ(s.events[i].frame, want[i].frame) << i;
        EXPECT_EQ(s.events[i].kind, want[i].kind) << i;
        // Clicks and quits carry no code, so the 0 in their rows only fills the column and is not
        // compared.
        if (want[i].kind != ScriptEvent::Click && want[i].kind != ScriptEvent::Quit) {
            EXPECT_EQ(s.events[i].code, want[i].code) << i;
        }
    }
    // These indexes are places after sorting: frame 2 has index 0, the two events of frame 3 have
    // 1 and 2, and the button of frame 4 has 3.
    EXPECT_EQ(s.events[2].value, -0.5f);
    EXPECT_TRUE(s.events[3].down);

    // Every key name and a few events, applied to a platform.
    const std::pair<const char*, int> keys[] = {{"enter", 13}, {"esc", 27}, {"space", 32}, {"left", 37},
                                                {"up", 38},    {"right", 39}, {"down", 40}, {"p", 80}, {"65", 65}};
    // The same s is parsed into again and again. Finding the new key at index 0 shows that a parse
    // replaces the earlier events instead of adding to them. The last pair shows that a plain
    // number works as well as a name.
    for (const auto& [name, code] : keys) {
        ASSERT_TRUE(ParseInputScript(std::string("1 down ") + name, s, error)) << name;
        EXPECT_EQ(s.events[0].code, code) << name;
    }
    // The drawing, sound and clock calls do nothing here. What the test looks at is the input
    // state kept by the Platform base class, which ApplyEvent fills and TakeInput hands over.
    struct Probe : Platform {
        void SetCaption(const char*) override {}
        void HideCursor() override {}
        bool OpenDisplay(int, int, int) override { return true; }
        void Clear() override {}
        void DrawImage(const Picture&, int, float, float) override {}
        void FillRect(float, float, float, float) override {}
        void DrawLine(float, float, float, float) override {}
        void DrawText(std::string_view, float, float) override {}
        void Flip() override {}
        void WaitFrameTimer() override {}
        std::uint32_t Millis() override { return 0; }
        void UploadPicture(Picture&) override {}
        void LoadSoundData(SoundId, const Sound&) override {}
        PlaybackId StartPlayback(SoundId) override { return 0; }
        void EndPlayback(PlaybackId) override {}
    } pf;
    ASSERT_TRUE(ParseInputScript("1 tap space\n1 down left\n1 joy-button 2 down\n1 joy-axis x 1\n1 click\n1 quit", s, error));
    // All six events belong to frame 1, so they are applied together before the input is taken
    // once, as they would be for a real frame.
    for (const auto& e : s.events) ApplyEvent(e, pf);
    EXPECT_TRUE(pf.QuitRequested());
    // As the game reads them from the frame's input value.
    GameInput game;
    game.Take(pf.TakeInput());
    // A tap is down and up within one frame: the key no longer counts as held, yet the press is
    // still reported, so a short tap is not lost.
    EXPECT_FALSE(game.KeyDown(vk::Space));
    EXPECT_TRUE(game.KeyPressed(vk::Space));
    EXPECT_TRUE(game.KeyDown(vk::Left));
    // Reading a press uses it up, so the order of these two checks matters: the first call gets
    // true and the second false, although the key is still held.
    EXPECT_TRUE(game.KeyPressed(vk::Left));
    EXPECT_FALSE(game.KeyPressed(vk::Left)) << "read and zeroed";
    EXPECT_TRUE(game.JoyButtonDown(2));
    EXPECT_EQ(game.JoyAxis(0), 1.0f);
    EXPECT_TRUE(game.MousePressed(1));
    EXPECT_TRUE(game.QuitRequested());
}

// ---- the command line ----

std::vector<char*> Argv(std::vector<std::string>& args) {
    // The pointers lead into the strings of args, so args must outlive the result and stay
    // unchanged while it is used. The closing null makes the vector one longer than the argument
    // count, which is why callers pass args.size().
    std::vector<char*> v;
    for (auto& a : args) v.push_back(a.data());
    v.push_back(nullptr);
    return v;
}

TEST(HeadlessOptions, BadOptionsAreRefused) {
    // The number rows sit just outside a type or well past it: 4294967296 is one more than 32
    // unsigned bits hold, and 99999999999999999999 is more than 64 bits hold. The accepted line
    // further down uses the largest values that do fit.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed"},          {"--seed", "-1"},       {"--seed", "12x"},   {"--seed", "99999999999999999999"},
        {"--frames", "-5"},  {"--frames", ""},        {"--from", "-1"},    {"--clock-start", "4294967296"},
        {"--clock-start", "-1"}, {"--bogus"},         {"stray"},           {"--draws=1"},
        {"--input"},         {"--dump="},             {"-frames", "3"},      {"-"},
        {"--", "--help"},    {"--frames", "3", "--", "x"},                   {"--version=1"},
        {"--reduce-flashing=yes"},
        // --verify checks a replay to its end, never a part of it.
        {"--verify", "r.txt", "--frames", "100"}, {"--frames=0", "--verify=r.txt"},
    };
    // Taken by copy, since the program name is put in front of each row. That also makes args[1]
    // in the failure message the first option of the row.
    for (auto args : bad) {
        args.insert(args.begin(), "zavok-headless");
        // Must come after the insert, which moves the strings and would leave earlier pointers
        // stale.
        auto argv = Argv(args);
        HeadlessOptions o;
        std::string error;
        EXPECT_FALSE(ParseHeadlessOptions(static_cast<int>(args.size()), argv.data(), o, error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
    // Both spellings, "--seed=N" and "--frames N", are mixed here. A "-" is fine as the value of
    // --input though refused alone, and a closing "--" is fine as long as nothing follows it.
    std::vector<std::string> good = {"zavok-headless", "--seed=18446744073709551615", "--frames", "0", "--draws",
                                     "--from", "3", "--clock-start", "4294967295", "--input", "-", "--dump", "out",
                                     "--reduce-flashing", "-h", "--version", "--"};
    auto argv = Argv(good);
    HeadlessOptions o;
    std::string error;
    ASSERT_TRUE(ParseHeadlessOptions(static_cast<int>(good.size()), argv.data(), o, error)) << error;
    EXPECT_EQ(*o.seed, 18446744073709551615ull);
    // An explicit 0 has to arrive as a given value, distinct from no --frames at all.
    EXPECT_EQ(*o.frames, 0);
    EXPECT_TRUE(o.draws);
    EXPECT_EQ(o.from, 3);
    EXPECT_EQ(o.clockStart, 4294967295u);
    EXPECT_EQ(*o.input, "-");
    EXPECT_EQ(*o.dump, "out");
    EXPECT_TRUE(o.reduceFlashing);
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
    std::vector<std::string> none = {"zavok-headless"};
    auto noArgv = Argv(none);
    // Parses into the o that still has all three flags set from the run above, so the check below
    // also proves that a parse clears them.
    ASSERT_TRUE(ParseHeadlessOptions(1, noArgv.data(), o, error));
    EXPECT_FALSE(o.reduceFlashing || o.help || o.version);
}

// ---- the program ----

struct RunResult {
    // Stays -1 when the command could not be started or did not end by a normal exit, so it cannot
    // be mistaken for one of the program's own statuses.
    int status = -1;
    std::vector<std::string> lines;  // standard output
    std::string err;
};

// Each test gets a folder named after itself, and the program runs inside it. Relative names in
// the options therefore mean files there, and tests of this fixture running side by side do not
// touch each other's files.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zavok-headless-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, so that a stale dump or error text
        // is not read as this run's.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream f(Path(name), std::ios::binary);
        f << text;
    }

    // Runs the program in the test's directory; `input`, when given, is its
    // standard input.
    RunResult Exec(const std::string& args, const std::string* input = nullptr) const {
        // Under a time limit: a run that never ends fails instead of stalling.
        std::string cmd = "cd '" + dir_.string() + "' && timeout 120 '" ZAVOK_HEADLESS_BIN "' " + args + " 2>stderr.txt";
        // The pipe opened below goes one way only, from the program to the test, so the input is
        // passed through a file and a shell redirection.
        if (input) {
            Write("stdin.txt", *input);
            cmd += " <stdin.txt";
        }
        RunResult r;
        std::FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::string out;
        char buf[1 << 15];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // Closed only after the output has been read to its end: a program blocked on a full pipe
        // would never exit, and this call waits for it to do so.
        const int ws = pclose(p);
        // This is the status of the last command in the shell line, so a run stopped by the time
        // limit shows up as the 124 of timeout.
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) r.lines.push_back(l);
        std::ifstream e(Path("stderr.txt"));
        std::stringstream ss;
        ss << e.rdbuf();
        r.err = ss.str();
        return r;
    }
    RunResult ExecScript(const std::string& args, const std::string& script) const { return Exec(args + " --input -", &script); }

    // Returns the value as raw text, quotes and brackets included, so a screen compares as
    // "\"title\"". The first match in the line counts: "frame" gives the frame number and not the
    // dragon's frame, which comes later. Quotes are not tracked, so the values asked for must hold
    // no comma or bracket inside a string.
    static std::string Field(const std::string& line, const std::string& key) {
        const std::string k = "\"" + key + "\":";
        const auto at = line.find(k);
        if (at == std::string::npos) return "<none>";
        std::size_t end = at + k.size();
        int depth = 0;
        for (; end < line.size(); ++end) {
            const char c = line[end];
            // Commas inside a list or object are passed over while depth is above 0: for
            // "sounds":["a","b"],"stopped" the scan ends at the comma after the bracket.
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') {
                // A closing bracket at depth 0 belongs to the object around the key, which means
                // the key was its last one.
                if (depth == 0) break;
                --depth;
            }
            if (c == ',' && depth == 0) break;
        }
        return line.substr(at + k.size(), end - at - k.size());
    }

    // Lists the keys of all nesting levels in one row, in text order and with repeats. Only a
    // quoted word directly followed by a colon matches, so string values such as sound names are
    // left out.
    static std::vector<std::string> Keys(const std::string& text) {
        static const std::regex re("\"([A-Za-z0-9]+)\":");
        std::vector<std::string> keys;
        for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) keys.push_back((*it)[1]);
        return keys;
    }

private:
    fs::path dir_;
};

TEST_F(HeadlessRun, ThreeHundredFramesOneLineEachKeysInOrderClockByFlips) {
    const RunResult r = Exec("--frames 300 --clock-start 5000 --dump -");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 300u);  // the frame count was reached: no exit line
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const long long n = static_cast<long long>(i) + 1;
        ASSERT_EQ(Field(r.lines[i], "frame"), std::to_string(n));
        ASSERT_EQ(Field(r.lines[i], "screen"), "\"title\"");
        // The clock is worked out from the total of flips, with the division last: frames 1, 2 and
        // 3 give 5016, 5033 and 5050. Adding a rounded 16 ms per frame would already be at 5048 by
        // the third.
        ASSERT_EQ(Field(r.lines[i], "ms"), std::to_string(5000 + n * 1000 / 60)) << n;
    }
    // "frame", "x" and "y" come back because the dragon and the boss have their own. The lists at
    // the end add no keys, as they hold no entries on the title screen.
    const std::vector<std::string> keys = {
        "frame", "screen", "ms", "levelFrame", "score", "lives", "bestScore", "bossEnergy",
        "dragon", "x", "y", "speedX", "speedY", "frame", "weapon", "fireDelay", "firing", "hit", "dead", "angle",
        "spin", "fallSpeed", "tintG", "tintB", "scoreStage", "wingFrame",
        "boss", "x", "y", "frame", "alpha", "sweep", "sweepStep", "runLeft", "stepX", "stepY", "gaugeStep",
        "scenery", "sky", "rocks", "skyTint",
        "enemies", "enemyBullets", "playerShots", "explosions", "fruits", "items", "sounds", "stopped"};
    EXPECT_EQ(Keys(r.lines[0]), keys);
    EXPECT_EQ(r.lines[0].rfind("{\"frame\":1,\"screen\":\"title\",\"ms\":5016,\"levelFrame\":0,", 0), 0u);
    EXPECT_NE(r.lines[0].find("\"fallSpeed\":3.25,"), std::string::npos);
    EXPECT_NE(r.lines[0].find("\"dragon\":{\"x\":50,\"y\":120,"), std::string::npos);
    EXPECT_EQ(Field(r.lines[0], "sounds"), "[\"intro.ogg\"]");  // started by start-up
    EXPECT_EQ(Field(r.lines[1], "sounds"), "[]");
    EXPECT_EQ(r.lines[0].back(), '}');
}

TEST_F(HeadlessRun, ListEntriesAndTheWholeGameFlow) {
    // PLAY, the intro's 150 frames, the level until the first enemies are in,
    // Esc, game over, Space, title, Esc.
    const RunResult r = ExecScript("--frames 1000 --dump -", "1 tap enter\n300 tap esc\n302 tap space\n305 tap esc\n");
    EXPECT_EQ(r.status, 0);
    // 305 frames and the exit line; the limit of 1000 is never reached.
    ASSERT_EQ(r.lines.size(), 306u);
    // A frame's line names the screen it ran, so a key shows its effect one line later: Enter in
    // frame 1 gives the intro from frame 2. Its 150 frames are 2 to 151, and the level begins at
    // 152.
    const std::pair<int, const char*> screens[] = {{1, "title"}, {2, "intro"}, {151, "intro"}, {152, "level"},
                                                   {300, "level"}, {301, "gameover"}, {302, "gameover"},
                                                   {303, "title"}, {305, "title"}};
    for (const auto& [frame, name] : screens)
        EXPECT_EQ(Field(r.lines[static_cast<std::size_t>(frame - 1)], "screen"), std::string("\"") + name + "\"") << frame;
    // Indexes are one less than the frame: 150 is the intro's last frame, where the level music
    // starts, and 299 is frame 300, where Esc stops it.
    EXPECT_EQ(Field(r.lines[0], "sounds"), "[\"intro.ogg\",\"bubles.wav\"]");
    EXPECT_EQ(Field(r.lines[0], "stopped"), "[\"intro.ogg\"]");
    EXPECT_EQ(Field(r.lines[150], "sounds"), "[\"inGame1.ogg\"]");
    EXPECT_EQ(Field(r.lines[299], "stopped"), "[\"inGame1.ogg\"]");
    EXPECT_EQ(Field(r.lines[301], "sounds"), "[\"intro.ogg\"]");
    EXPECT_EQ(r.lines.back(), "{\"frame\":305,\"exit\":0}");

    // A frame of the level with enemies in it: the keys of each entry.
    const std::string& line = r.lines[298];
    const std::string enemies = Field(line, "enemies");
    ASSERT_NE(enemies, "[]");
    // Cutting at the first closing brace gives exactly one entry, since an entry has no objects
    // inside it.
    const auto first = enemies.substr(0, enemies.find('}') + 1);
    EXPECT_EQ(Keys(first), (std::vector<std::string>{"kind", "frame", "x", "y", "hitPoints", "tintBlue", "age", "t",
                                                     "speed"}));
    EXPECT_EQ(Field(r.lines[300], "enemies"), "[]");  // game over emptied the lists
}

TEST_F(HeadlessRun, EventsComeJustBeforeTheirFrameInFileOrder) {
    const RunResult esc = ExecScript("--frames 10 --dump -", "5 tap esc\n");
    EXPECT_EQ(esc.status, 0);
    // Five frames and the exit line: Esc ends the run in the frame it is given for.
    ASSERT_EQ(esc.lines.size(), 6u);
    EXPECT_EQ(Field(esc.lines[4], "screen"), "\"title\"");
    EXPECT_EQ(Field(esc.lines[4], "ms"), Field(esc.lines[3], "ms"));  // no flip in the last frame
    EXPECT_EQ(esc.lines[5], "{\"frame\":5,\"exit\":0}");

    // P down then up in one frame is not held when the frame runs; up then down is.
    const RunResult upDown = ExecScript("--frames 172 --dump -", "1 tap enter\n170 up p\n170 down p\n");
    // No exit line here, as the frame count ends the run. With Enter in frame 1 the level starts
    // at 152, so frame 170 is well inside it.
    ASSERT_EQ(upDown.lines.size(), 172u);
    EXPECT_EQ(Field(upDown.lines[169], "screen"), "\"level\"");
    EXPECT_EQ(Field(upDown.lines[170], "screen"), "\"credits\"");
    const RunResult downUp = ExecScript("--frames 172 --dump -", "170 down p\n1 tap enter\n170 up p\n");
    // The script puts frame 170 before frame 1, so this also shows that sorting by frame keeps the
    // down and up of P in their written order.
    ASSERT_EQ(downUp.lines.size(), 172u);
    EXPECT_EQ(Field(downUp.lines[170], "screen"), "\"level\"");

    // The close button ends the run before the frame's own work.
    const RunResult quit = ExecScript("--dump -", "3 quit\n");
    EXPECT_EQ(quit.status, 0);
    ASSERT_FALSE(quit.lines.empty());
    EXPECT_EQ(quit.lines.back(), "{\"frame\":3,\"exit\":0}");

    // A joypad event makes the joypad exist; its button 2 confirms PLAY.
    const RunResult joy = ExecScript("--frames 4 --dump -", "3 joy-button 2 down\n");
    ASSERT_EQ(joy.lines.size(), 4u);
    EXPECT_EQ(Field(joy.lines[2], "screen"), "\"title\"");
    EXPECT_EQ(Field(joy.lines[3], "screen"), "\"intro\"");
}

TEST_F(HeadlessRun, SeedFromTheInputUnlessGivenOnTheCommandLine) {
    // Items come in at a random height: the last frame shows the seed.
    const std::string play = "1 tap enter\n";
    // Runs long enough for an item to be on screen and returns the item list of the last frame, as
    // a fingerprint of the seed.
    const auto items = [&](const std::string& args, const std::string& script) {
        const RunResult r = ExecScript("--frames 601 --dump - " + args, script);
        // A fatal check cannot be used in a lambda that returns a value, so the next line guards
        // against an empty result itself.
        EXPECT_EQ(r.lines.size(), 601u) << r.err;
        return r.lines.empty() ? std::string() : Field(r.lines.back(), "items");
    };
    const std::string seed5 = items("--seed 5", play);
    const std::string seed1 = items("", play);
    // With no items in play the lists would match under any seed, and the comparisons below would
    // prove nothing.
    ASSERT_NE(seed5, "[]");
    EXPECT_NE(seed5, seed1);
    EXPECT_EQ(items("", "# seed 5\n" + play), seed5);
    // The command line wins over the script's seed 5. As seed1 was made with no seed given
    // anywhere, this also fixes the default at 1.
    EXPECT_EQ(items("--seed 1", "# seed 5\n" + play), seed1);
}

TEST_F(HeadlessRun, FromDrawsAndDumpFile) {
    const RunResult from = Exec("--frames 12 --from 10 --dump -");
    ASSERT_EQ(from.lines.size(), 3u);
    EXPECT_EQ(Field(from.lines[0], "frame"), "10");
    EXPECT_EQ(Field(from.lines[2], "frame"), "12");
    EXPECT_EQ(from.lines[0].find("\"draws\""), std::string::npos);
    // The exit line comes whatever --from says.
    const RunResult late = ExecScript("--from 50 --dump -", "20 tap esc\n21 quit\n");
    // The run ends at frame 20, before the first frame to be printed. The quit at 21 is never
    // reached; it is there because a dump without --frames needs a quit as its last event.
    EXPECT_EQ(late.lines, (std::vector<std::string>{"{\"frame\":20,\"exit\":0}"}));

    const RunResult draws = ExecScript("--frames 3 --draws --dump -", "2 tap enter\n");
    ASSERT_EQ(draws.lines.size(), 3u);
    const std::string& title = draws.lines[0];
    // One unbroken piece of text, so it checks the order of these draws and that nothing comes
    // between them, not just that each is present.
    EXPECT_NE(title.find(",\"draws\":[{\"op\":\"clear\"},{\"op\":\"image\",\"name\":\"FinalTitle.png\",\"frame\":0,"
                         "\"x\":0,\"y\":0,\"rotation\":0,\"scale\":[1,1],\"colour\":[255,255,255],\"alpha\":1,"
                         "\"blend\":\"mask\"},{\"op\":\"rect\",\"x\":0,\"y\":120,\"w\":320,\"h\":13,"
                         "\"colour\":[255,100,50],\"alpha\":0.5,\"blend\":\"alpha\"},{\"op\":\"text\",\"text\":\"PLAY\","
                         "\"x\":95,\"y\":120,\"colour\":[255,150,50],\"alpha\":1,\"blend\":\"alpha\"}"),
              std::string::npos);
    EXPECT_NE(title.find("{\"op\":\"line\",\"x1\":0,\"y1\":2,\"x2\":320,\"y2\":2,\"colour\":[0,0,0],\"alpha\":0.2,"
                         "\"blend\":\"alpha\"}"),
              std::string::npos);
    EXPECT_NE(title.find("{\"op\":\"flip\"}]}"), std::string::npos);
    // LEVEL 1 in the bitmap font: one image of the font per character.
    const std::string& intro = draws.lines[2];
    EXPECT_NE(intro.find("{\"op\":\"image\",\"name\":\"funny_fonts3.png\",\"frame\":44,\"x\":60,\"y\":120,"
                         "\"rotation\":0,\"scale\":[0.5,0.5],\"colour\":[255,255,150]"),
              std::string::npos);  // "L", in the title's last colour

    const RunResult toFile = Exec("--frames 12 --from 10 --dump dump.jsonl");
    EXPECT_EQ(toFile.status, 0);
    // With the dump going to a file, standard output stays empty; the lines in the file must equal
    // those printed for the same options.
    EXPECT_TRUE(toFile.lines.empty());
    std::ifstream f(Path("dump.jsonl"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    EXPECT_EQ(lines, from.lines);
}

TEST_F(HeadlessRun, BadOptionsAndInputsExitWithTwoAndSayWhy) {
    struct Case {
        std::string args;
        std::string script;  // given on standard input when not empty
        std::string says;
    } cases[] = {
        {"--frobnicate", "", "--frobnicate"},
        {"--frames -3", "", "--frames"},
        {"--seed", "", "--seed"},
        {"--input missing.txt", "", "cannot read the input 'missing.txt': it does not exist"},
        {"--input .", "", "cannot read the input '.': it is a folder"},
        {"--input /dev/zero", "", "cannot read the input '/dev/zero': it is a device, not a file"},
        {"--input - --dump -", "1 tap enter\n2 tap\n", "line 2"},
        {"--input -", "# seed 3\n\n1 down enter\n2 wiggle\n", "line 4"},
        {"--input -", "1 tap enter\n18446744073709551616 tap esc\n", "line 2"},
        {"--input -", "\x7f" "ELF\x02\x01\x01\0\0\0\n\xff\xfe\n"s, "line 1"},
        {"--input -", "1 joy-axis x 2\n", "line 1"},
    };
    for (const auto& c : cases) {
        // Exec and not ExecScript, because the rows with a script already have "--input -" among
        // their arguments.
        const RunResult r = c.script.empty() ? Exec(c.args) : Exec(c.args, &c.script);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_TRUE(r.lines.empty()) << c.args;  // nothing runs
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

// A dump grows by some hundreds of megabytes a minute: a run that nothing
// ends is refused before it starts, and the first write that fails ends it.
TEST_F(HeadlessRun, ADumpNeedsAnEndAndStopsAtItsFirstFailedWrite) {
    // A path from the source folder, since the program runs in the test's scratch folder, where a
    // path relative to the repository would find nothing.
    const std::string win = std::string(ZAVOK_SOURCE_DIR) + "/tests/replays/win.txt";
    // The last row is refused although its quit at frame 3 would end the run: what counts is that
    // the final event is the quit, not that there is one somewhere.
    const struct {
        const char* what;
        std::string args;
        std::string script;  // on standard input when not empty
    } unbounded[] = {
        {"no input", "--dump /dev/null", ""},
        {"an input that ends on the title", "--dump /dev/null", "1 tap enter\n200 tap esc\n203 tap space\n205 tap esc\n"},
        {"a replay that ends in the credits", "--input '" + win + "' --dump /dev/null", ""},
        {"a quit before the last event", "--dump /dev/null", "3 quit\n4 tap enter\n"},
    };
    for (const auto& c : unbounded) {
        SCOPED_TRACE(c.what);
        // (Into /dev/null: a run that went on would fill no disk.)
        const RunResult r = c.script.empty() ? Exec(c.args) : ExecScript(c.args, c.script);
        EXPECT_EQ(r.status, 2);
        // The whole error text is compared, so any further message or partial output on that
        // stream fails the test too.
        EXPECT_EQ(r.err, "zavok-headless: a dump needs an end: give --frames N, or an input whose last event is "
                         "'quit'\n");
    }
    // Bounded either way: the frame count, or the close request last.
    EXPECT_EQ(Exec("--input '" + win + "' --frames 10 --dump -").lines.size(), 10u);
    const std::string quits = "1 tap enter\n200 tap esc\n203 tap space\n3000 quit\n";
    const RunResult quit = ExecScript("--dump -", quits);
    EXPECT_EQ(quit.status, 0) << quit.err;
    ASSERT_FALSE(quit.lines.empty());
    EXPECT_EQ(quit.lines.back(), "{\"frame\":3000,\"exit\":0}");

    // A full disk: the run ends at once (a hundred million frames would take
    // an hour), with one line and status 1; the same when it ends by itself.
    for (const std::string& args : {"--frames 100000000 --dump /dev/full"s, "--draws --dump /dev/full"s}) {
        SCOPED_TRACE(args);
        const RunResult r = ExecScript(args, quits);
        // Status 1 is for a run that started and then failed, unlike the 2 of options or input
        // refused beforehand. /dev/full fails every write with "no space left", which stands in
        // for the full disk.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "zavok-headless: cannot write the dump '/dev/full': No space left on device\n");
    }
}

}  // namespace
}  // namespace zavok
