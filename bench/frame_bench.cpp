// The costliest parts of a level frame: the player-shot pass with thousands of
// missed flames in flight, and whole level frames at the busiest stretch.
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {
namespace {

struct Level {
    HeadlessPlatform platform;
    Game game{platform, GameOptions{0, 1}};
    Level() {
        platform.recordDraws = false;
        game.Startup();
        game.titleActive = 0;
        game.levelActive = 1;
        game.RunLevel();
    }
};

// Flames that missed fly on to the right for ever and are still tested
// against every enemy: N of them against 40 enemies on the screen.
void BM_PlayerShotPass(benchmark::State& state) {
    Level l;
    Game& g = l.game;
    for (int i = 0; i < 40; ++i)
        TEnemy::CreateStraight(g, 170.0f + static_cast<float>(i % 8) * 16.0f, 20.0f + static_cast<float>(i / 8) * 40.0f,
                               10, 0.0f, i % 8);
    Random r;
    r.Seed(3);
    for (int i = 0; i < state.range(0); ++i)
        TPlayerShot::CreateShot(g, static_cast<float>(r.Int(400, 100000)), static_cast<float>(r.Int(0, 230)),
                                ShotColour{255, 100, 50});
    for (auto _ : state) {
        g.PlayerShotPass(g.playerShotList);
        benchmark::DoNotOptimize(g.score);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PlayerShotPass)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Whole level frames from frame 6200, where the straight waves join what is
// left of the path waves and every enemy moves twice per frame soon after;
// the dragon holds fire with the triple weapon the whole time.
void BM_LevelFrameBusiest(benchmark::State& state) {
    Level l;
    Game& g = l.game;
    g.dragonWeapon = WeaponTriple;
    g.lives = 1000000;  // keep it alive through the stretch
    l.platform.KeyEvent(vk::Space, true);
    while (g.levelFrame < 6200) g.Step();
    for (auto _ : state) {
        if (!g.Step() || g.screen != Screen::Level) {
            state.SkipWithError("left the level");
            break;
        }
    }
    state.counters["enemies"] = static_cast<double>(g.enemyList.Size());
    state.counters["shots"] = static_cast<double>(g.playerShotList.Size());
}
BENCHMARK(BM_LevelFrameBusiest)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zavok
