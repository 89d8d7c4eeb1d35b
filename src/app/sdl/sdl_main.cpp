#include "app/sdl/sdl_main.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/replay.h"
#include "app/sdl/options.h"
#include "app/sdl/overlay.h"
#include "app/sdl/scores_in_background.h"
#include "platform/printable.h"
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

// One line on standard error. Names from the command line and the
// environment in it reach the terminal escaped.
void Complain(const std::string& what) { std::fprintf(stderr, "zavok: %s\n", Printable(what).c_str()); }

// Text other code wrote on standard error, passed on with its control
// characters escaped line by line.
void PassOn(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::fprintf(stderr, "%s\n", Printable(std::string_view(text).substr(start, end - start)).c_str());
        start = end + 1;
    }
}

// "WHAT PATH: the system's reason", for the error errno holds now.
std::string Because(const char* what, const std::string& path) {
    const std::string why = std::strerror(errno);
    return what + path + ": " + why;
}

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
        Complain("cannot use the data folder " + dir + ": " + why);
        return false;
    }
    return true;
}

// The recording of a game, written to its file as it is played: a game
// recorded up to a crash is kept up to that frame.
class Recording {
public:
    explicit Recording(std::string path) : path_(std::move(path)) {}
    ~Recording() {
        if (file_) std::fclose(file_);
    }
    bool Open() {
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) Complain(Because("cannot write the recording ", path_));
        return file_ != nullptr;
    }
    // `best`: the best score the game starts with.
    bool Start(std::uint64_t seed, std::int32_t best) {
        recorder_.emplace(seed, ZAVOK_VERSION, best);
        return Save();  // nowhere to record to: not worth a game
    }
    ReplayRecorder& Recorder() { return *recorder_; }
    // What the recorder wrote so far, kept at once. A failure is reported
    // when it comes; the game goes on unrecorded.
    bool Save() {
        const std::string text = recorder_->TakeText();
        if (failed_ || text.empty()) return !failed_;
        failed_ = std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0;
        if (failed_) Complain(Because("cannot write the recording ", path_));
        return !failed_;
    }
    // The end line, and the file closed. False when the recording is not whole.
    bool Finish(const Game& game) {
        recorder_->Finish(game);
        Save();
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed && !failed_) Complain("cannot write the recording " + path_);
        return closed && !failed_;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::optional<ReplayRecorder> recorder_;
    bool failed_ = false;
};

// The player's keys and buttons made the game's for the screen at hand, and
// the settings overlay, which takes them while it shows.
class PlayerKeys : public InputRouter {
public:
    explicit PlayerKeys(const Settings& s) : mapper_(s.bindings), overlay_(s) {}
    void Key(int code, bool down, InputState& game) override {
        // While it shows, keys going down are its own; keys coming up let go
        // of what they held in the game.
        if (overlay_.IsOpen() && down) return overlay_.Key(code);
        mapper_.Key(code, down, game);
    }
    void Button(int button, bool down, InputState& game) override {
        if (button == kPadStart || button == kPadBack || button == kPadGuide) {
            if (down) overlay_.IsOpen() ? overlay_.Button(button) : overlay_.Open();
            return;
        }
        if (overlay_.IsOpen() && down) return overlay_.Button(button);
        mapper_.Button(button, down, game);
    }
    bool Click(int, int y) override {
        if (!overlay_.IsOpen()) return false;
        if (y >= SdlPlatform::kPanelTop) overlay_.Click((y - SdlPlatform::kPanelTop) / SdlPlatform::kPanelLine);
        return true;
    }
    bool SettingsKey() override {
        overlay_.SettingsKey();
        return true;
    }
    KeyMapper& Mapper() { return mapper_; }
    SettingsOverlay& Overlay() { return overlay_; }

private:
    KeyMapper mapper_;
    SettingsOverlay overlay_;
};

// The player's settings while the game runs: the overlay's changes put in
// force, and written to the file once the overlay closes.
struct PlayerSettings {
    std::string path;  // empty: nowhere to keep them
    Settings applied;  // as last put in force (the command line's choices stay until changed)
    bool unsaved = false;
};

void ApplySettings(Game& game, SdlPlatform& platform, PlayerKeys& keys, PlayerSettings& ps) {
    SettingsOverlay& overlay = keys.Overlay();
    platform.SetPaused(overlay.IsOpen());
    if (overlay.TakeChanged()) {
        const Settings& s = overlay.Current();
        Settings& was = ps.applied;
        if (s.musicVolume != was.musicVolume || s.effectsVolume != was.effectsVolume)
            platform.SetVolumes(s.musicVolume, s.effectsVolume);
        if (s.reduceFlashing != was.reduceFlashing) game.options.reduceFlashing = s.reduceFlashing;
        if (s.fullscreen != was.fullscreen && platform.Fullscreen() != s.fullscreen) platform.ToggleFullscreen();
        if (s.scale != was.scale) platform.SetWindowScale(s.scale);
        if (s.bindings != was.bindings) keys.Mapper().SetBindings(s.bindings);
        was = s;
        ps.unsaved = true;
    }
    if (overlay.IsOpen() || !ps.unsaved || ps.path.empty()) return;
    ps.unsaved = false;
    std::string error;
    if (!WriteSettings(ps.path, ps.applied, error)) Complain(error);
}

// Around the game: a replay played, a recording made, statistics kept,
// screenshots of chosen frames, the player's keys.
struct Drivers {
    std::optional<ReplayPlayer> replay;
    std::optional<Recording> recording;
    std::optional<FrameStats> stats;
    const std::vector<std::int64_t>* screenshotFrames = nullptr;
    PlayerKeys* keys = nullptr;
    PlayerSettings* settings = nullptr;
};

void Screenshots(SdlPlatform& platform, const std::vector<std::int64_t>& frames, std::int64_t frame) {
    // With a replay, the same frames every run.
    for (const std::int64_t f : frames) {
        if (f != frame) continue;
        const std::string path = platform.SaveScreenshot();
        if (path.empty()) Complain("no screenshot: " + platform.Error());
        else platform.PrintLine("frame " + std::to_string(frame) + ": " + path);
    }
}

// The game's frames until it ends. The exit status.
int RunFrames(Game& game, SdlPlatform& platform, Drivers& d) {
    std::string error;
    std::int64_t frame = 0;  // frames of the game run so far
    for (;;) {
        // Keys going down now serve the actions of the screen the game is on.
        if (d.keys) d.keys->Mapper().SetControls(game.flow.screen == Screen::Level ? Controls::Flying : Controls::Menus);
        platform.PumpEvents();
        if (d.keys) ApplySettings(game, platform, *d.keys, *d.settings);
        // Paused, the game stands between two frames; a close request still
        // ends it at once.
        if (platform.Paused() && !platform.QuitRequested()) {
            const SettingsOverlay* overlay = d.keys ? &d.keys->Overlay() : nullptr;
            if (overlay && overlay->IsOpen())
                platform.ShowPanel("SETTINGS", overlay->ShownLines(), overlay->ShownChoice(), overlay->Note());
            else
                platform.ShowPaused();
            continue;
        }
        // Of the player's own input, a replay lets only a close request through.
        const InputState in = d.replay ? d.replay->NextFrame(platform.TakeInput()) : platform.TakeInput();
        if (d.recording) d.recording->Recorder().BeforeFrame(in);
        if (d.stats) d.stats->FrameBegins(frame + 1);
        const bool goesOn = game.Step(in);
        ++frame;
        Screenshots(platform, *d.screenshotFrames, frame);
        if (d.recording) {
            d.recording->Recorder().AfterFrame(game);
            d.recording->Save();
        }
        if (d.replay && !d.replay->AfterFrame(game, error)) {
            Complain(error);
            return 3;
        }
        if (!goesOn || (d.stats && !d.stats->FrameEnded(frame))) break;
    }
    return game.flow.exitStatus;
}

// What --version says, with --verbose also the renderer it would choose.
int PrintVersion(const std::string& program, const SdlOptions& options) {
    std::string text = VersionText(program, ZAVOK_VERSION);
    if (options.verbose) {
        GlProbe probe;
        if (options.renderer == RendererChoice::Auto) probe.Start();
        const RendererDecision d = DecideRenderer(options.renderer, probe.Started() ? probe.Finish() : GlProbeResult{});
        text += "renderer: " + d.reason + "\n";
    }
    return PrintInfo(program, text);
}

// The replay and the recording the options ask for. 0, or the exit status.
int PrepareDrivers(const SdlOptions& options, Drivers& d) {
    // Replay files are named from where the program was started, before
    // any data folder is entered.
    if (!options.replayPath.empty()) {
        InputScript script;
        if (const int status = LoadWholeReplay(options.replayPath, "zavok", ZAVOK_VERSION, script)) return status;
        d.replay.emplace(std::move(script));
    }
    if (!options.recordPath.empty() && !d.recording.emplace(options.recordPath).Open()) return 1;
    if (!options.dataDir.empty() && !EnterDataDir(options.dataDir)) return 1;
    if (!options.statsPath.empty()) {
        d.stats.emplace();
        d.stats->SetStretch(options.statsFirst, options.statsLast);
    }
    d.screenshotFrames = &options.screenshotFrames;
    return 0;
}

// The game on the platform, from start-up to its end. The exit status.
// `scores`: the best-score file, saved off the frame.
int PlayGame(const SdlOptions& options, int displayDepth, SdlPlatform& platform, Drivers& d,
             BestScoreStore& scores) {
    // A recorded game needs its seed written down: read the clock once.
    std::optional<std::uint64_t> seed;
    if (d.replay) seed = d.replay->Seed();
    if (d.recording) seed = SDL_GetTicks();
    // A replay plays against the best score it was recorded with, in memory.
    std::optional<ScoreMemory> replayBest;
    if (d.replay) replayBest.emplace(d.replay->Best());
    GameOptions gameOptions{displayDepth, seed, replayBest ? &*replayBest : &scores};
    gameOptions.reduceFlashing = options.reduceFlashing;
    Game game(platform, gameOptions);
    if (d.recording) {
        // The game starts with the best score of the file it plays against.
        const ScoreReading best = WorkingDirectoryScores().Read();
        if (!d.recording->Start(*seed, best.kind == ScoreReading::Found ? best.value : 0)) return 1;
    }
    if (!game.Startup(platform.Millis())) {
        // A missing picture has been reported by the start-up itself.
        if (!platform.Error().empty()) Complain(platform.Error());
        return 1;
    }
    if (options.verbose) Complain("renderer: " + platform.RendererReason());
    int status = RunFrames(game, platform, d);
    // The overlay closed by the end of the game: what changed in it is kept.
    if (d.keys) {
        d.keys->Overlay().Close();
        ApplySettings(game, platform, *d.keys, *d.settings);
    }
    if (d.recording && !d.recording->Finish(game) && status == 0) status = 1;
    // What the replay played so far shows, and what it cannot.
    // Standard output is the same as for the screenshots' names: a closed one
    // is said once and costs nothing else.
    if (d.replay && status != 3) {
        const std::string notes = d.replay->Notes();
        for (std::size_t start = 0; start < notes.size();) {
            std::size_t end = notes.find('\n', start);
            if (end == std::string::npos) end = notes.size();
            platform.PrintLine(notes.substr(start, end - start));
            start = end + 1;
        }
    }
    return status;
}

// The settings file, read once at start-up: what cannot be read is left at
// the defaults, with one line on stderr.
Settings LoadSettings(const std::string& path) {
    Settings s;
    s.name = LoginName();
    if (path.empty()) return s;
    std::string problem;
    ReadSettings(path, s, problem);
    if (!problem.empty()) Complain(path + ": " + problem);
    return s;
}

}  // namespace

int RunSdl(int argc, char** argv, int displayDepth) {
    const std::string program = ProgramName(argc, argv, "zavok");
    SdlOptions options;
    std::string error;
    if (!ParseSdlOptions(argc, argv, options, error)) return ReportUsageError(program, error);
    if (options.help) return PrintInfo(program, UsageText(program));
    if (options.version) return PrintVersion(program, options);
    Drivers d;
    if (const int status = PrepareDrivers(options, d)) return status;
    // The command line wins over the settings file for this run.
    PlayerSettings ps;
    ps.path = SettingsPath();
    ps.applied = LoadSettings(ps.path);
    d.settings = &ps;
    Settings player = ps.applied;
    if (options.reduceFlashing) player.reduceFlashing = true;
    if (options.display == DisplayChoice::Build && player.fullscreen) displayDepth = 16;
    if (options.display == DisplayChoice::Window) displayDepth = 0;
    if (options.display == DisplayChoice::Fullscreen) displayDepth = 16;
    options.reduceFlashing = player.reduceFlashing;
    PlayerKeys keys(ps.applied);
    d.keys = &keys;

    SdlSettings settings;
    settings.scale = options.scale > 0 ? options.scale : player.scale;
    settings.autopause = options.autopause;
    settings.renderer = options.renderer;
    settings.stats = d.stats ? &*d.stats : nullptr;
    int status = 1;
    // A record still being saved when the game ends is saved after the
    // window has closed, before the program ends.
    ScoresInBackground scores(WorkingDirectoryScores());
    {
        SdlPlatform platform(settings);
        const bool started = platform.Init();
        if (started) {
            platform.SetVolumes(player.musicVolume, player.effectsVolume);
            platform.SetInputRouter(&keys);
        }
        const bool shows =
            started && VideoDriverShowsTheGame(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"), error);
        // The game's own word on the start comes first; what the libraries
        // said while SDL started follows it.
        if (!started) Complain(platform.Error());
        else if (!shows) Complain(error);
        PassOn(platform.StartOutput());
        if (!shows) return 1;
        status = PlayGame(options, displayDepth, platform, d, scores);
    }
    if (d.stats && !d.stats->Write(options.statsPath))
        Complain("cannot write the statistics to " + options.statsPath);
    return status;
}

}  // namespace zavok
