/*
 * Turns a command line into one run of the game and an exit status. ParseHeadlessOptions fills a
 * HeadlessOptions or an error text; RunHeadless then reads the script or replay and opens the
 * dump, and only after that builds the platform and the game. Each turn of its loop applies the
 * events due, steps the game once, dumps the state and, where the replay holds a hash for that
 * frame, compares it. The exit status is settled in stages after the loop, so the order of those
 * assignments decides which result wins.
 */
#include "platform/headless/runner.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "platform/headless/dump.h"
#include "platform/headless/headless.h"
#include "platform/headless/input_script.h"
#include "shell/game.h"
#include "shell/scores.h"

#ifndef ZAVOK_VERSION
#define ZAVOK_VERSION "unknown"
#endif

#ifndef ZAVOK_VERSION
#define ZAVOK_VERSION "unknown"
#endif

namespace zavok {

namespace {

// Plain text, not built from the parser: an option or default changed in the code below has to be
// changed here as well.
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
    "                      output)\n"
    "  --draws             add every drawing of the frame to the dump\n"
    "  --from N            dump from frame N on\n"
    "  --verify FILE       play the replay FILE and check it frame for frame\n"
    "  --reduce-flashing   draw the flickering sky with one steady tint (seen only\n"
    "                      in --draws: the game's state is the same)\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 when the game ended or the frames ran out, 1 when the dump\n"
    "cannot be written, 2 for a wrong command line or input, 3 when a replay is\n"
    "out of step.\n";

// More input than any game could need: refused before it fills the memory.
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

// True only when the whole of s is one number that fits T. from_chars stops at the first character
// it cannot use, so "12x" parses as 12 but fails the end test; a leading space or '+' and a number
// too large for T fail too. A minus sign is read only for signed types, which is why callers with
// a signed T also test for < 0.
template <typename T>
bool WholeNumber(std::string_view s, T& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The whole file; false with the reason.
bool ReadAll(const std::string& name, std::string& out, std::string& why) {
    const bool stdIn = name == "-";
    std::FILE* f = stdIn ? stdin : std::fopen(name.c_str(), "rb");
    // The reason is the start of a sentence that RunHeadless completes with "the input 'NAME'" or
    // "the replay 'NAME'". It is set before the first way out, so a failed open and a read error
    // both carry it.
    why = "cannot read";
    if (!f) return false;
    out.clear();
    char buf[1 << 15];
    std::size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
        // Tested after each block, so the text never grows more than one buffer (32 KB) past the
        // limit, even from an endless standard input.
        if (out.size() > kMaxInputBytes) {
            why = "refusing more than " + std::to_string(kMaxInputBytes >> 20) + " MB of";
            ok = false;
        }
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    ok = ok && !std::ferror(f);
    if (!stdIn) std::fclose(f);
    return ok;
}

}  // namespace

bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& error) {
    out = HeadlessOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (OptionsEnd(i, argc, argv, error)) {
            if (error.empty()) break;
            return false;
        }
        std::string_view value;
        bool hasValue = false;
        // "--name=value" as well as "--name value".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            // The value is cut out before arg is shortened, since both are views of the same text.
            // Only the first '=' splits: "--dump=a=b" gives the option "--dump" and the value
            // "a=b".
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Fetches the value of an option that wants one: the part after '=' if there was one, else
        // the next argument, whatever it looks like. Moving i on keeps the loop from reading that
        // argument as an option.
        const auto need = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                error = std::string(arg) + " wants a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Always returns false, so that a caller can set the error and leave in one statement.
        const auto bad = [&](const char* what) {
            error = std::string(arg) + " wants " + what + ", not '" + std::string(value) + "'";
            return false;
        };
        if (arg == "-h") arg = "--help";
        // Null stands for an option that is no plain switch; it then goes on to the tests for
        // options with values, and to "unknown option" at the end.
        bool* const flag = arg == "--draws"             ? &out.draws
                           : arg == "--help"            ? &out.help
                           : arg == "--version"         ? &out.version
                           : arg == "--reduce-flashing" ? &out.reduceFlashing
                                                        : nullptr;
        if (flag) {
            if (hasValue) {
                error = std::string(arg) + " takes no value";
                return false;
            }
            *flag = true;
        } else if (arg == "--seed") {
            // Parsed into a local first, because out.seed is optional: it must stay unset unless a
            // seed was really given, or RunHeadless would prefer it to the script's.
            std::uint64_t v = 0;
            if (!need()) return false;
            if (!WholeNumber(value, v)) return bad("a whole number from 0 to 18446744073709551615");
            out.seed = v;
        } else if (arg == "--clock-start") {
            if (!need()) return false;
            if (!WholeNumber(value, out.clockStart)) return bad("a whole number of milliseconds from 0 to 4294967295");
        } else if (arg == "--frames") {
            std::int64_t v = 0;
            if (!need()) return false;
            if (!WholeNumber(value, v) || v < 0) return bad("a whole number from 0 on");
            out.frames = v;
        } else if (arg == "--from") {
            if (!need()) return false;
            // Frames count from 1, so 0 and 1 both dump the whole run.
            if (!WholeNumber(value, out.from) || out.from < 0) return bad("a whole number from 0 on");
        } else if (arg == "--input" || arg == "--dump" || arg == "--verify") {
            if (!need()) return false;
            if (value.empty()) return bad("a file name or '-'");
            (arg == "--input" ? out.input : arg == "--dump" ? out.dump : out.verify) = std::string(value);
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    // These clashes are tested after the loop so that the order of the options does not matter.
    if (out.verify && out.input) {
        error = "--verify plays its own file: it cannot be given with --input";
        return false;
    }
    if (out.verify && out.seed) {
        error = "--verify takes the seed from the replay: it cannot be given with --seed";
        return false;
    }
    return true;
}

int RunHeadless(int argc, char** argv) {
    HeadlessOptions opt;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, opt, error)) return ReportUsageError("zavok-headless", error);
    // Reached only when the options parsed without error, so a wrong option is reported even
    // beside --help. Help wins over --version.
    if (opt.help) return PrintInfo("zavok-headless", kUsage);
    if (opt.version) return PrintInfo("zavok-headless", VersionText("zavok-headless", ZAVOK_VERSION));

    InputScript script;
    // At most one of the two names is set, as the parser refuses both together. With neither, the
    // script stays empty and the game runs without any input events.
    if (opt.input || opt.verify) {
        const std::string& name = opt.verify ? *opt.verify : *opt.input;
        const char* what = opt.verify ? "replay" : "input";
        std::string text;
        if (!ReadAll(name, text, error)) {
            std::fprintf(stderr, "zavok-headless: %s the %s '%s'\n", error.c_str(), what, name.c_str());
            return 2;
        }
        if (!(opt.verify ? ParseReplay(text, script, error) : ParseInputScript(text, script, error))) {
            std::fprintf(stderr, "zavok-headless: %s %s\n", what, error.c_str());
            return 2;
        }
        // A replay cut short would verify as the shorter game it now is.
        if (opt.verify && !ReplayComplete(script, error)) {
            std::fprintf(stderr, "zavok-headless: %s\n", error.c_str());
            return 3;
        }
        // A version difference is only a warning: the hashes decide whether the replay still
        // holds.
        if (opt.verify) {
            const std::string warning = VersionWarning(script, ZAVOK_VERSION);
            if (!warning.empty()) std::fprintf(stderr, "zavok-headless: %s\n", warning.c_str());
        }
    }

    std::FILE* dumpFile = nullptr;
    if (opt.dump) {
        // Opening with "wb" empties an existing file, so it waits until the script has been read
        // and accepted. It still comes before the first frame, so a bad path costs no run.
        dumpFile = *opt.dump == "-" ? stdout : std::fopen(opt.dump->c_str(), "wb");
        if (!dumpFile) {
            std::fprintf(stderr, "zavok-headless: cannot write the dump '%s'\n", opt.dump->c_str());
            return 2;
        }
    }

    HeadlessPlatform platform(opt.clockStart);
    platform.recordDraws = opt.draws;  // recording every drawing costs time
    GameOptions gameOptions;
    gameOptions.reduceFlashing = opt.reduceFlashing;
    // The command line goes before the script, and 1 is used when neither names a seed.
    gameOptions.seed = opt.seed ? *opt.seed : (script.seed ? *script.seed : 1);
    // A replay plays against the best score it was recorded with, in memory:
    // the player's own file neither changes its play nor is touched by it.
    ScoreMemory replayBest(script.best);
    if (script.replay) gameOptions.bestScores = &replayBest;
    Game game(platform, gameOptions);
    if (!game.Startup()) {
        std::fprintf(stderr, "zavok-headless: start-up failed\n");
        if (dumpFile && dumpFile != stdout) std::fclose(dumpFile);
        return 1;
    }

    int status = 0;
    std::int64_t verifiedFrames = 0;
    {
        std::optional<DumpWriter> dump;
        if (dumpFile) dump.emplace(dumpFile);
        std::size_t next = 0;
        std::int64_t frame = 0;
        bool ended = false, outOfStep = false;
        // What start-up played is reported with frame 1. A replay being
        // verified ends with its last line.
        while ((!opt.frames || frame < *opt.frames) && (!opt.verify || frame < script.lastFrame)) {
            ++frame;
            // The events are sorted by frame, so one index walks through them once. An event for
            // frame 3 is applied just before the third Step; one with a number below 1 goes in
            // with frame 1.
            while (next < script.events.size() && script.events[next].frame <= frame)
                ApplyEvent(script.events[next++], platform);
            // Taken before Step, which may change the screen: the dump names the screen the frame
            // began on.
            const Screen running = game.flow.screen;
            ended = !game.Step();
            if (dump && frame >= opt.from) dump->Frame(frame, ScreenName(running), game, platform, opt.draws);
            platform.TakeFrame();
            // Frames without a recorded hash pass unchecked. The hash is compared after the step,
            // so it covers the state the frame left behind.
            if (const auto want = HashAt(script, frame); want && *want != game.StateHash()) {
                std::fprintf(stderr, "zavok-headless: %s\n", OutOfStep(frame, *want, game.StateHash()).c_str());
                outOfStep = true;
                break;
            }
            if (ended) break;
        }
        // The hashes alone would miss a game that ends early, say at frame 90 of 100, with every
        // hash so far matching. A run cut short by --frames has not ended and is not reported
        // here.
        if (opt.verify && ended && !outOfStep && frame < script.lastFrame) {
            std::fprintf(stderr,
                         "zavok-headless: replay out of step at frame %lld: the game ended there, but the replay "
                         "goes on to frame %lld\n",
                         static_cast<long long>(frame), static_cast<long long>(script.lastFrame));
            outOfStep = true;
        }
        if (ended) {
            status = game.flow.exitStatus;
            if (dump) dump->Exit(frame, status);
        }
        // Verifying judges the replay, not the game, so the game's own exit status is dropped
        // here, after the dump has recorded it. Out of step then gives 3, and a failed flush
        // replaces any of these with 1.
        if (opt.verify) status = 0;
        if (outOfStep) status = 3;
        verifiedFrames = frame;
        if (dump && !dump->Flush()) {
            std::fprintf(stderr, "zavok-headless: cannot write the dump '%s'\n", opt.dump->c_str());
            status = 1;
        }
    }
    // fclose stands before the status test so that the file is closed in any case; a failure there
    // is reported only when nothing went wrong earlier. The writer's block has ended by now, so it
    // no longer uses the file.
    if (dumpFile && dumpFile != stdout && std::fclose(dumpFile) != 0 && status == 0) {
        std::fprintf(stderr, "zavok-headless: cannot write the dump '%s'\n", opt.dump->c_str());
        status = 1;
    }
    if (opt.verify && status == 0) {
        std::printf("verified: frames %lld screen %s score %d lives %d levelFrame %d hash %s\n",
                    static_cast<long long>(verifiedFrames), ScreenName(game.flow.screen), game.run.score, game.run.lives,
                    game.run.levelFrame, HashText(game.StateHash()).c_str());
        // Output is buffered, so a full disk or closed pipe may show only at the flush.
        if (std::fflush(stdout) != 0) status = 1;
    }
    return status;
}

}  // namespace zavok
