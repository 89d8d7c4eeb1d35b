#include "platform/sdl/sdl_main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/command_line.h"
#include "platform/replay.h"
#include "platform/sdl/options.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/stats.h"
#include "platform/sdl/video_driver.h"
#include "shell/game.h"
#include "shell/scores.h"

#ifndef ZAVOK_VERSION
#define ZAVOK_VERSION "unknown"
#endif

namespace zavok {

namespace {

// Why a data folder that could not be made is not there: a link (the folder
// itself or one above it) to something that does not exist, or a file in
// the way. Empty when neither.
std::string WhyNoFolder(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        if (fs::is_symlink(fs::symlink_status(p, ec)) && !fs::exists(p, ec)) {
            const fs::path to = fs::read_symlink(p, ec);
            return (p == dir ? "it" : p.string()) + " is a link to " + to.string() + ", which does not exist";
        }
        if (fs::exists(p, ec) && !fs::is_directory(p, ec)) return (p == dir ? "it" : p.string()) + " is not a folder";
        if (p == p.parent_path()) break;
    }
    return {};
}

// Makes `dir` (with its parents) and goes into it. False with a message.
bool EnterDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::current_path(dir, ec);
    if (ec) {
        std::string why = WhyNoFolder(dir);
        if (why.empty()) why = ec.message();
        std::fprintf(stderr, "zavok: cannot use the data folder %s: %s\n", dir.c_str(), why.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunSdl(int argc, char** argv, int displayDepth) {
    const std::string program = ProgramName(argc, argv, "zavok");
    SdlOptions options;
    std::string error;
    FrameStats::Options statsOptions;
    if (!FrameStats::TakeOption(argc, argv, statsOptions, error)) return ReportUsageError(program, error);
    std::optional<FrameStats> stats;
    if (!statsOptions.path.empty()) {
        SetActiveStats(&stats.emplace());
        stats->SetStretch(statsOptions.first, statsOptions.last);
    }
    if (!ParseSdlOptions(argc, argv, options, error)) return ReportUsageError(program, error);
    if (options.help) return PrintInfo(program, UsageText(program));
    if (options.version) {
        std::string text = VersionText(program, ZAVOK_VERSION);
        if (options.verbose) {
            GlProbe probe;
            if (options.renderer == RendererChoice::Auto) probe.Start();
            const RendererDecision d = DecideRenderer(options.renderer, probe.Started() ? probe.Finish() : GlProbeResult{});
            text += "renderer: " + d.reason + "\n";
        }
        return PrintInfo(program, text);
    }
    // Replay files are named from where the program was started, before
    // any data folder is entered.
    std::optional<ReplayPlayer> replay;
    if (!options.replayPath.empty()) {
        InputScript script;
        if (!LoadReplayFile(options.replayPath, script, error)) {
            std::fprintf(stderr, "zavok: %s\n", error.c_str());
            return 2;
        }
        if (!ReplayComplete(script, error)) {
            std::fprintf(stderr, "zavok: %s\n", error.c_str());
            return 3;
        }
        if (const std::string warning = VersionWarning(script, ZAVOK_VERSION); !warning.empty())
            std::fprintf(stderr, "zavok: %s\n", warning.c_str());
        replay.emplace(std::move(script));
    }
    std::FILE* recordFile = nullptr;
    if (!options.recordPath.empty() && !(recordFile = std::fopen(options.recordPath.c_str(), "wb"))) {
        std::fprintf(stderr, "zavok: cannot write the recording %s\n", options.recordPath.c_str());
        return 1;
    }
    struct CloseFile {
        std::FILE*& f;
        ~CloseFile() { if (f) std::fclose(f); }
    } closeRecord{recordFile};
    if (!options.dataDir.empty() && !EnterDataDir(options.dataDir)) return 1;
    if (options.display == DisplayChoice::Window) displayDepth = 0;
    if (options.display == DisplayChoice::Fullscreen) displayDepth = 16;

    SdlSettings settings;
    settings.scale = options.scale;
    settings.autopause = options.autopause;
    settings.renderer = options.renderer;
    SdlPlatform platform(settings);
    if (!platform.Init()) {
        std::fprintf(stderr, "zavok: %s\n", platform.Error().c_str());
        return 1;
    }
    if (!VideoDriverShowsTheGame(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"), error)) {
        std::fprintf(stderr, "zavok: %s\n", error.c_str());
        return 1;
    }
    // A recorded game needs its seed written down: read the clock once.
    std::optional<std::uint64_t> seed;
    if (replay) seed = replay->Seed();
    if (recordFile) seed = SDL_GetTicks();
    // A replay plays against the best score it was recorded with, in memory.
    std::optional<ScoreMemory> replayBest;
    if (replay) replayBest.emplace(replay->Best());
    GameOptions gameOptions{displayDepth, seed, replayBest ? &*replayBest : nullptr};
    gameOptions.reduceFlashing = options.reduceFlashing;
    Game game(platform, gameOptions);
    std::optional<ReplayRecorder> recorder;
    bool recordFailed = false;
    const auto save = [&] {  // what the recorder wrote so far, kept at once
        const std::string text = recorder->TakeText();
        if (recordFailed || text.empty()) return !recordFailed;
        recordFailed = std::fwrite(text.data(), 1, text.size(), recordFile) != text.size() || std::fflush(recordFile) != 0;
        if (recordFailed)
            std::fprintf(stderr, "zavok: cannot write the recording %s: %s\n", options.recordPath.c_str(),
                         std::strerror(errno));
        return !recordFailed;
    };
    if (recordFile) {
        // The game starts with the best score of the file it plays against.
        const ScoreReading best = WorkingDirectoryScores().Read();
        recorder.emplace(*seed, ZAVOK_VERSION, best.kind == ScoreReading::Found ? best.value : 0);
        if (!save()) return 1;  // nowhere to record to: not worth a game
    }
    if (!game.Startup()) {
        // A missing picture has been reported by the start-up itself.
        if (!platform.Error().empty()) std::fprintf(stderr, "zavok: %s\n", platform.Error().c_str());
        return 1;
    }
    if (options.verbose) std::fprintf(stderr, "zavok: renderer: %s\n", platform.RendererReason().c_str());
    int status = 0;
    std::int64_t frame = 0;  // frames of the game run so far
    for (;;) {
        platform.PumpEvents();
        if (replay) replay->AfterPump(platform.Input());  // only a close request gets through
        // Paused, the game stands between two frames; a close request still
        // ends it at once.
        if (platform.Paused() && !platform.QuitRequested()) {
            platform.ShowPaused();
            continue;
        }
        if (replay) replay->BeforeFrame(platform);
        if (recorder) recorder->BeforeFrame(platform.Input());
        if (stats) stats->FrameBegins(frame + 1);
        const bool goesOn = game.Step();
        ++frame;
        // Pictures of chosen frames: with a replay, the same frames every run.
        for (const std::int64_t f : options.screenshotFrames) {
            if (f != frame) continue;
            const std::string path = platform.SaveScreenshot();
            if (path.empty()) std::fprintf(stderr, "zavok: no screenshot: %s\n", platform.Error().c_str());
            else std::printf("frame %lld: %s\n", static_cast<long long>(frame), path.c_str());
            std::fflush(stdout);
        }
        if (recorder) {
            recorder->AfterFrame(game);
            save();
        }
        if (replay && !replay->AfterFrame(game, error)) {
            std::fprintf(stderr, "zavok: %s\n", error.c_str());
            status = 3;
            break;
        }
        if (!goesOn || (stats && !stats->FrameEnded(frame))) break;
    }
    if (status == 0) status = game.flow.exitStatus;
    if (recordFile) {
        // A failure later in the game has been reported when it came; the
        // game went on unrecorded.
        recorder->Finish(game);
        save();
        const bool closed = std::fclose(recordFile) == 0;
        recordFile = nullptr;
        if (!closed && !recordFailed)
            std::fprintf(stderr, "zavok: cannot write the recording %s\n", options.recordPath.c_str());
        if ((!closed || recordFailed) && status == 0) status = 1;
    }
    if (stats) {
        if (!stats->Write(statsOptions.path))
            std::fprintf(stderr, "zavok: cannot write the statistics to %s\n", statsOptions.path.c_str());
        SetActiveStats(nullptr);
    }
    return status;
}

}  // namespace zavok
