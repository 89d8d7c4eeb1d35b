#include "platform/sdl/sdl_main.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/replay.h"
#include "platform/sdl/options.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/stats.h"
#include "shell/game.h"

#ifndef ZAVOK_VERSION
#define ZAVOK_VERSION "unknown"
#endif

namespace zavok {

namespace {

// Makes `dir` (with its parents) and goes into it. False with a message.
bool EnterDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::current_path(dir, ec);
    if (ec) {
        std::fprintf(stderr, "zavok: cannot use the data folder %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunSdl(int argc, char** argv, int displayDepth) {
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "zavok";
    SdlOptions options;
    std::string error;
    FrameStats::Options statsOptions;
    if (!FrameStats::TakeOption(argc, argv, statsOptions, error)) {
        std::fprintf(stderr, "zavok: %s\n%s", error.c_str(), UsageText(program).c_str());
        return 2;
    }
    const std::string& statsPath = statsOptions.path;
    std::optional<FrameStats> stats;
    if (!statsPath.empty()) {
        SetActiveStats(&stats.emplace());
        stats->SetStretch(statsOptions.first, statsOptions.last);
    }
    if (!ParseSdlOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "zavok: %s\n%s", error.c_str(), UsageText(program).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("zavok " ZAVOK_VERSION);
        if (options.verbose) {
            GlProbe probe;
            if (options.renderer == RendererChoice::Auto) probe.Start();
            const RendererDecision d = DecideRenderer(options.renderer, probe.Started() ? probe.Finish() : GlProbeResult{});
            std::printf("renderer: %s\n", d.reason.c_str());
        }
        return 0;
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
    // A recorded game needs its seed written down: read the clock once.
    std::optional<std::uint64_t> seed;
    if (replay) seed = replay->Seed();
    if (recordFile) seed = SDL_GetTicks();
    Game game(platform, GameOptions{displayDepth, seed});
    std::optional<ReplayRecorder> recorder;
    bool recordFailed = false;
    const auto save = [&] {  // what the recorder wrote so far, kept at once
        const std::string text = recorder->TakeText();
        if (!recordFailed && !text.empty())
            recordFailed = std::fwrite(text.data(), 1, text.size(), recordFile) != text.size() || std::fflush(recordFile) != 0;
    };
    if (recordFile) {
        recorder.emplace(*seed, ZAVOK_VERSION);
        save();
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
        if (stats) stats->FrameBegins(++frame);
        const bool goesOn = game.Step();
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
    if (status == 0) status = game.exitStatus;
    if (recordFile) {
        recordFailed = std::fclose(recordFile) != 0 || recordFailed;
        recordFile = nullptr;
        if (recordFailed) {
            std::fprintf(stderr, "zavok: cannot write the recording %s\n", options.recordPath.c_str());
            if (status == 0) status = 1;
        }
    }
    if (stats) {
        if (!stats->Write(statsPath)) std::fprintf(stderr, "zavok: cannot write the statistics to %s\n", statsPath.c_str());
        SetActiveStats(nullptr);
    }
    return status;
}

}  // namespace zavok
