// The game in a web page. The browser calls one frame at a time (the page's
// animation frames); the game takes 60 steps a second of them whatever the
// display's rate. Around it the page (web/page.js) shows the start overlay,
// sizes the canvas and goes full screen; it calls in through the exported
// functions below.
//
// Start-up: main() reads the options the page passes (a replay to play, the
// steady sky) and has the page's store read the working folder in from
// IndexedDB; then zavok_begin() opens the display, draws the first picture
// (the title, behind the overlay) and waits for zavok_start().
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/replay.h"
#include "app/sdl/options.h"
#include "platform/sdl/sdl_platform.h"
#include "app/web/browser_scores.h"
#include "app/web/web_main.h"
#include "shell/game.h"
#include "shell/scores.h"

namespace zavok {

namespace {

constexpr double kStepMs = 1000.0 / 60.0;
// An animation frame this early for the next step still takes it: a 60 Hz
// display's frames come a little early or late.
constexpr double kEarlyMs = 4.0;
// Further behind than this (a stall), the steps start again from now
// rather than catching up.
constexpr double kBehindMs = 100.0;

struct WebGame {
    SdlPlatform platform;
    BrowserScores scores;
    std::optional<ReplayPlayer> replay;
    std::optional<ScoreMemory> replayBest;
    std::optional<Game> game;
    std::int64_t frame = 0;
    bool started = false;
    bool over = false;
    double nextStep = 0;
    double workMs = 0;  // what the last frame took: the game's step, its drawing and the present

    explicit WebGame(const SdlSettings& s) : platform(s) {}
};

WebGame* web = nullptr;
SdlOptions options;

EM_JS(void, TellPage, (const char* what, const char* detail), {
    const page = (typeof window !== 'undefined') && window.zavokPage;
    if (page && page.onGame) page.onGame(UTF8ToString(what), UTF8ToString(detail));
});

void Fail(const std::string& why) {
    std::fprintf(stderr, "zavok: %s\n", why.c_str());
    TellPage("failed", why.c_str());
}

void End(int status, const std::string& why) {
    web->over = true;
    emscripten_cancel_main_loop();
    if (!why.empty()) Fail(why);
    else TellPage("ended", std::to_string(status).c_str());
}

void Frame() {
    WebGame& w = *web;
    if (w.over) return;
    w.platform.PumpEvents();
    // The first picture waits behind the start overlay.
    if (w.frame > 0 && !w.started) return;
    if (w.platform.Paused()) {
        w.platform.ShowPaused();
        return;
    }
    const double now = emscripten_get_now();
    if (w.frame > 0) {
        if (now < w.nextStep - kEarlyMs) return;
        w.nextStep = now - w.nextStep > kBehindMs ? now + kStepMs : w.nextStep + kStepMs;
    } else {
        w.nextStep = now + kStepMs;
    }
    // Of the player's own input, a replay lets only a close request through.
    const InputState in = w.replay ? w.replay->NextFrame(w.platform.TakeInput()) : w.platform.TakeInput();
    const bool goesOn = w.game->Step(in);
    ++w.frame;
    w.workMs = emscripten_get_now() - now;
    if (w.frame == 1) {
        TellPage("shown", "");
        // Until the player starts, the game stands still and silent.
        if (!w.started) w.platform.SetPaused(true);
    }
    std::string error;
    if (w.replay && !w.replay->AfterFrame(*w.game, error)) return End(3, error);
    if (!goesOn) End(w.game->flow.exitStatus, {});
}

}  // namespace

int RunWeb(int argc, char** argv) {
    std::string error;
    if (!ParseSdlOptions(argc, argv, options, error)) {
        Fail(error);
        return 2;
    }
    // The page's own folder, read in from IndexedDB, then the game.
    EM_ASM({
        Module.zavokStore.open().then(function () { Module._zavok_begin(); }, function (error) {
            console.warn('zavok: the browser keeps no best score here: ' + error);
            Module._zavok_begin();
        });
    });
    return 0;
}

}  // namespace zavok

using zavok::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE void zavok_begin() {
    using namespace zavok;
    // The canvas stays 320 x 240 pixels: the page scales it by whole factors.
    SdlSettings settings;
    settings.scale = 1;
    settings.resizable = false;
    settings.direct = true;
    settings.paced = false;
    settings.renderer = RendererChoice::OpenGL;  // WebGL; there is nothing else to ask
    web = new WebGame(settings);
    // The best score lives in the store's folder, the working folder.
    if (chdir("/zavok") != 0) std::fprintf(stderr, "zavok: the best score is kept only until the page closes\n");
    std::optional<std::uint64_t> seed;
    BestScoreStore* best = &web->scores;
    if (!options.replayPath.empty()) {
        InputScript script;
        // The page shows why a replay cannot be played, not only the console.
        std::string error;
        if (!LoadReplayFile(options.replayPath, script, error) || !ReplayComplete(script, error) ||
            !ReplayPlayable(script, error))
            return Fail(error);
        web->replay.emplace(std::move(script));
        seed = web->replay->Seed();
        best = &web->replayBest.emplace(web->replay->Best());
    }
    if (!web->platform.Init()) return Fail(web->platform.Error());
    GameOptions gameOptions{0, seed, best};
    gameOptions.reduceFlashing = options.reduceFlashing;
    Game& game = web->game.emplace(web->platform, gameOptions);
    if (!game.Startup(web->platform.Millis())) return Fail(web->platform.Error().empty() ? "the game could not start" : web->platform.Error());
    emscripten_set_main_loop(zavok::Frame, 0, 0);
}

// The player pressed a key or tapped: the game goes on, and the sound with it.
EMSCRIPTEN_KEEPALIVE void zavok_start(int reduceFlashing) {
    if (!web || !web->game || web->started) return;
    web->game->options.reduceFlashing = web->game->options.reduceFlashing || reduceFlashing != 0;
    web->started = true;
    if (web->frame > 0) web->platform.SetPaused(false);
}

EMSCRIPTEN_KEEPALIVE void zavok_hidden(int hidden) {
    if (web && web->game) web->platform.SetHidden(hidden != 0);
}

// The game's frames so far (cheap enough to ask every animation frame).
EMSCRIPTEN_KEEPALIVE int zavok_frames() { return web ? static_cast<int>(web->frame) : 0; }

// Milliseconds the last frame took (the page's measurements read it).
EMSCRIPTEN_KEEPALIVE double zavok_work_ms() { return web ? web->workMs : 0.0; }

// What the page's tests look at, as JSON.
EMSCRIPTEN_KEEPALIVE const char* zavok_state() {
    static std::string s;
    if (!web || !web->game) return "{}";
    const zavok::Game& g = *web->game;
    s = "{\"frame\":" + std::to_string(web->frame) + ",\"screen\":\"" + zavok::ScreenName(g.flow.screen) +
        "\",\"started\":" + (web->started ? "true" : "false") + ",\"paused\":" +
        (web->platform.Paused() ? "true" : "false") + ",\"over\":" + (web->over ? "true" : "false") +
        ",\"dragonX\":" + std::to_string(g.dragon.x) + ",\"dragonY\":" + std::to_string(g.dragon.y) +
        ",\"shots\":" + std::to_string(g.lists.playerShotList.Size()) + ",\"score\":" + std::to_string(g.run.score) +
        ",\"best\":" + std::to_string(g.run.bestScore) + ",\"lives\":" + std::to_string(g.run.lives) +
        ",\"replay\":" + (web->replay ? "true" : "false") + ",\"sound\":" +
        (web->platform.MixerOpen() ? "true" : "false") + "}";
    return s.c_str();
}

}  // extern "C"
