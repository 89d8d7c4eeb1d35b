#include "app/headless/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/read_file.h"
#include "app/headless/dump.h"
#include "platform/headless/headless.h"
#include "app/headless/input_script.h"
#include "shell/game.h"
#include "shell/scores.h"

#ifndef ZAVOK_VERSION
#define ZAVOK_VERSION "unknown"
#endif

namespace zavok {

namespace {

constexpr const char* kUsage =
    "Usage: zavok-headless [OPTION]...\n"
    "Play zavok without a window, sound or real clock, one frame at a time from\n"
    "scripted input, and write the game's state after every frame as JSON Lines.\n"
    "\n"
    "Options:\n"
    "  --seed N            seed the random numbers with N (else the input's\n"
    "                      '# seed' line, else 1)\n"
    "  --clock-start MS    the millisecond clock at start-up (1000)\n"
    "  --frames N          stop after N frames (else when the game ends)\n"
    "  --input FILE        read the input script from FILE ('-': standard input)\n"
    "  --dump FILE         write the state after every frame to FILE ('-': standard\n"
    "                      output); needs --frames, or an input whose last event\n"
    "                      is 'quit'\n"
    "  --draws             add every drawing of the frame to the dump\n"
    "  --from N            dump from frame N on\n"
    "  --verify FILE       play the replay FILE and check its state hashes (after\n"
    "                      every 300th frame and at its end; no --frames); say\n"
    "                      what it cannot prove\n"
    "  --reduce-flashing   draw the flickering sky with one steady tint (seen only\n"
    "                      in --draws: the game's state is the same)\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when the game ended or the frames ran out, 1 when the dump\n"
    "cannot be written, 2 for a wrong command line or input, 3 when a replay is\n"
    "out of step.\n";

}  // namespace

namespace {

// An option's whole number of type T, from `least` on, handed to `set`.
template <typename T, typename Set>
OptionParser::Take WholeFrom(const char* name, T least, const char* what, Set set) {
    return [=](std::string_view v) {
        T n{};
        if (!WholeNumber(v, n) || n < least) return WrongValue(name, what, v);
        set(n);
        return std::string();
    };
}

}  // namespace

bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& error) {
    out = HeadlessOptions{};
    OptionParser p;
    p.Flag("--draws", out.draws).Flag("-h, --help", out.help).Flag("--version", out.version);
    p.Flag("--reduce-flashing", out.reduceFlashing);
    const char* const fromZero = "a whole number from 0 on";
    p.Value("--seed", WholeFrom<std::uint64_t>("--seed", 0, "a whole number from 0 to 18446744073709551615",
                                               [&](std::uint64_t n) { out.seed = n; }));
    p.Value("--clock-start", WholeFrom<std::uint32_t>("--clock-start", 0,
                                                      "a whole number of milliseconds from 0 to 4294967295",
                                                      [&](std::uint32_t n) { out.clockStart = n; }));
    p.Value("--frames", WholeFrom<std::int64_t>("--frames", 0, fromZero, [&](std::int64_t n) { out.frames = n; }));
    p.Value("--from", WholeFrom<std::int64_t>("--from", 0, fromZero, [&](std::int64_t n) { out.from = n; }));
    std::string input, dump, verify;
    p.Text("--input", input).Text("--dump", dump).Text("--verify", verify);
    if (!p.Parse(argc, argv, error)) return false;
    if (!input.empty()) out.input = input;  // a file name is never empty
    if (!dump.empty()) out.dump = dump;
    if (!verify.empty()) out.verify = verify;
    if (out.verify && out.input) {
        error = "--verify plays its own file: it cannot be given with --input";
        return false;
    }
    if (out.verify && out.seed) {
        error = "--verify takes the seed from the replay: it cannot be given with --seed";
        return false;
    }
    if (out.verify && out.frames) {
        error = "--verify checks the whole replay: it cannot be given with --frames";
        return false;
    }
    return true;
}

namespace {

constexpr const char* kProgram = "zavok-headless";

// The input script, or the replay to verify. 0, or the exit status.
int LoadScript(const HeadlessOptions& opt, InputScript& script) {
    if (opt.verify) return LoadWholeReplay(*opt.verify, kProgram, ZAVOK_VERSION, script);
    if (!opt.input) return 0;
    std::string text, error;
    if (!ReadWholeFile(*opt.input, kMaxReadBytes, text, error)) {
        std::fprintf(stderr, "%s: cannot read the input '%s': %s\n", kProgram, opt.input->c_str(), error.c_str());
        return 2;
    }
    if (!ParseInputScript(text, script, error)) {
        std::fprintf(stderr, "%s: input %s\n", kProgram, error.c_str());
        return 2;
    }
    return 0;
}

// Whether the run has an end known before it starts: a dump without one
// would grow until the disk is full. --verify ends with its replay's last
// line, a close request ends the program on every screen.
bool Bounded(const HeadlessOptions& opt, const InputScript& script) {
    return opt.frames || opt.verify || (!script.events.empty() && script.events.back().kind == ScriptEvent::Quit);
}

struct RunEnd {
    std::int64_t frames = 0;  // the last frame run
    bool ended = false;       // the game ended by itself
    bool outOfStep = false;   // a hash of the script did not match
};

// The frames, from the script's input, each dumped if asked for.
RunEnd RunFrames(const HeadlessOptions& opt, const InputScript& script, Game& game, HeadlessPlatform& platform,
                 DumpWriter* dump, ReplayWitness& witness) {
    RunEnd end;
    std::size_t next = 0;
    std::int64_t& frame = end.frames;
    std::string error;
    // What start-up played is reported with frame 1. A replay being
    // verified ends with its last line.
    while ((!opt.frames || frame < *opt.frames) && (!opt.verify || frame < script.lastFrame)) {
        ++frame;
        while (next < script.events.size() && script.events[next].frame <= frame)
            ApplyEvent(script.events[next++], platform);
        const Screen running = game.flow.screen;
        end.ended = !game.Step(platform.TakeInput());
        if (dump && frame >= opt.from) dump->Frame(frame, ScreenName(running), game, platform, opt.draws);
        if (dump && dump->Failed()) return end;  // said by the caller
        platform.TakeFrame();
        witness.AfterFrame(frame, game);
        if (!HashMatches(script, frame, game, error)) {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
            end.outOfStep = true;
            return end;
        }
        if (end.ended) break;
    }
    if (opt.verify && end.ended && frame < script.lastFrame) {
        std::fprintf(stderr,
                     "%s: replay out of step at frame %lld: the game ended there, but the replay goes on to frame "
                     "%lld\n",
                     kProgram, static_cast<long long>(frame), static_cast<long long>(script.lastFrame));
        end.outOfStep = true;
    }
    return end;
}

// Where the dump goes, or null; false when it cannot be written.
bool OpenDump(const HeadlessOptions& opt, std::FILE*& file) {
    file = nullptr;
    if (!opt.dump) return true;
    errno = 0;
    file = *opt.dump == "-" ? stdout : std::fopen(opt.dump->c_str(), "wb");
    if (file) return true;
    std::fprintf(stderr, "%s: cannot write the dump '%s': %s\n", kProgram, opt.dump->c_str(), std::strerror(errno));
    return false;
}

// The game from start-up to its end (or the frame count's), dumped into
// `dumpFile` if there is one. The exit status.
int Play(const HeadlessOptions& opt, const InputScript& script, std::FILE* dumpFile) {
    HeadlessPlatform platform(opt.clockStart);
    platform.recordDraws = opt.draws;  // recording every drawing costs time
    GameOptions gameOptions;
    gameOptions.reduceFlashing = opt.reduceFlashing;
    gameOptions.seed = opt.seed ? *opt.seed : (script.seed ? *script.seed : 1);
    // A replay plays against the best score it was recorded with, in memory:
    // the player's own file neither changes its play nor is touched by it.
    ScoreMemory replayBest(script.best);
    if (script.replay) gameOptions.bestScores = &replayBest;
    Game game(platform, gameOptions);
    if (!game.Startup(platform.Millis())) {
        std::fprintf(stderr, "%s: start-up failed\n", kProgram);
        return 1;
    }
    std::optional<DumpWriter> dump;
    if (dumpFile) dump.emplace(dumpFile);
    ReplayWitness witness;
    const RunEnd end = RunFrames(opt, script, game, platform, dump ? &*dump : nullptr, witness);
    int status = 0;
    if (end.ended) {
        status = opt.verify ? 0 : game.flow.exitStatus;
        if (dump) dump->Exit(end.frames, game.flow.exitStatus);
    }
    if (end.outOfStep) status = 3;
    if (dump && !dump->Flush()) {
        // The first failed write ends the run, with the system's reason.
        std::fprintf(stderr, "%s: cannot write the dump '%s': %s\n", kProgram, opt.dump->c_str(),
                     std::strerror(dump->Error()));
        return 1;
    }
    if (opt.verify && status == 0) {
        std::printf("verified: frames %lld screen %s score %d lives %d levelFrame %d hash %s\n%s",
                    static_cast<long long>(end.frames), ScreenName(game.flow.screen), game.run.score, game.run.lives,
                    game.run.levelFrame, HashText(game.StateHash(script.hashLayout)).c_str(), witness.Notes(script.best).c_str());
        if (std::fflush(stdout) != 0) status = 1;
    }
    return status;
}

}  // namespace

int RunHeadless(int argc, char** argv) {
    HeadlessOptions opt;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, opt, error)) return ReportUsageError(kProgram, error);
    if (opt.help) return PrintInfo(kProgram, kUsage);
    if (opt.version) return PrintInfo(kProgram, VersionText(kProgram, ZAVOK_VERSION));
    InputScript script;
    if (const int status = LoadScript(opt, script)) return status;
    if (opt.dump && !Bounded(opt, script)) {
        std::fprintf(stderr,
                     "%s: a dump needs an end: give --frames N, or an input whose last event is 'quit'\n", kProgram);
        return 2;
    }
    std::FILE* dumpFile = nullptr;
    if (!OpenDump(opt, dumpFile)) return 2;
    int status = Play(opt, script, dumpFile);
    if (dumpFile && dumpFile != stdout) {
        errno = 0;
        if (std::fclose(dumpFile) != 0 && status != 1) {
            std::fprintf(stderr, "%s: cannot write the dump '%s': %s\n", kProgram, opt.dump->c_str(),
                         std::strerror(errno));
            status = 1;
        }
    }
    return status;
}

}  // namespace zavok
