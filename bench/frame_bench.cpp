// The costliest parts of a level frame: the player-shot pass with thousands of
// missed flames in flight, and whole level frames at the busiest stretch.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {
namespace {

struct Level {
    HeadlessPlatform platform;
    Game game{platform, GameOptions{0, 1}};
    Level() {
        platform.recordDraws = false;
        game.Startup(game.pf.Millis());
        game.Enter(Screen::Level);
    }
};

// 40 enemies on the screen in five rows of eight.
void AddEnemies(Game& g) {
    for (int i = 0; i < 40; ++i)
        TEnemy::CreateStraight(g.play, 170.0f + static_cast<float>(i % 8) * 16.0f, 20.0f + static_cast<float>(i / 8) * 40.0f,
                               10, 0.0f, i % 8);
}

// Flames that missed fly on to the right for ever and are still tested
// against every enemy: N of them against 40 enemies on the screen.
void AddMissedFlames(Game& g, std::int64_t n) {
    Random r;
    r.Seed(3);
    for (std::int64_t i = 0; i < n; ++i)
        TPlayerShot::CreateShot(g.play, static_cast<float>(r.Int(400, 100000)), static_cast<float>(r.Int(0, 230)),
                                ShotColour{255, 100, 50});
}

enum class Pass { Game, Plain };

template <Pass P>
void RunShotPass(benchmark::State& state, Level& l, bool record) {
    Game& g = l.game;
    l.platform.recordDraws = record;
    g.flow.frameLeft = false;  // the pass stops when a frame is abandoned
    const std::size_t shots = g.lists.playerShotList.Size();
    for (auto _ : state) {
        if (P == Pass::Game) {
            PlayerShotPass(g.play, g.lists.playerShotList);
        } else {
            // Every shot against every enemy, as the update alone does it.
            g.lists.playerShotList.Walk([&](TPlayerShot& s) {
                s.Update(g.play);
                return true;
            });
        }
        if (record) l.platform.TakeFrame();
        benchmark::DoNotOptimize(g.run.score);
    }
    if (g.lists.playerShotList.Size() != shots) state.SkipWithError("a shot was lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(shots));
}

void BM_PlayerShotPass(benchmark::State& state) {
    Level l;
    AddEnemies(l.game);
    AddMissedFlames(l.game, state.range(0));
    RunShotPass<Pass::Game>(state, l, false);
}
void BM_PlayerShotPassPlainLoop(benchmark::State& state) {
    Level l;
    AddEnemies(l.game);
    AddMissedFlames(l.game, state.range(0));
    RunShotPass<Pass::Plain>(state, l, false);
}
// The same with every flame's drawing recorded, as zavok-headless --draws does.
void BM_PlayerShotPassRecorded(benchmark::State& state) {
    Level l;
    AddEnemies(l.game);
    AddMissedFlames(l.game, state.range(0));
    RunShotPass<Pass::Game>(state, l, true);
}
BENCHMARK(BM_PlayerShotPass)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerShotPassPlainLoop)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerShotPassRecorded)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The hard case for the enemies' boxes: N flames on the screen among the
// enemies, touching none (with `Near`, each one's cell meets an enemy's),
// put back in place (and stopped) before every pass.
template <Pass P, bool Near>
void ShotsAmongEnemies(benchmark::State& state) {
    Level l;
    Game& g = l.game;
    AddEnemies(g);
    const Picture& spark = *g.assets.spark;
    const Picture& enemy = *g.assets.enemyStrip;
    Random r;
    r.Seed(5);
    std::vector<std::pair<float, float>> at;
    while (at.size() < static_cast<std::size_t>(state.range(0))) {
        const int x = r.Int(150, 299), y = r.Int(0, 230);
        bool near = false, touching = false;
        g.lists.enemyList.ForEach([&](const TEnemy& e) {
            const int ex = TruncToInt(e.x), ey = TruncToInt(e.y);
            near |= x < ex + enemy.cellW && ex < x + spark.cellW && y < ey + enemy.cellH && ey < y + spark.cellH;
            touching |= Overlap(spark, 0, x, y, enemy, 0, ex, ey);
        });
        if ((near || !Near) && !touching) at.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    for (const auto& [x, y] : at) TPlayerShot::CreateShot(g.play, x, y, ShotColour{255, 100, 50});
    l.platform.recordDraws = false;
    g.flow.frameLeft = false;
    const auto putBack = [&] {
        std::size_t i = 0;
        g.lists.playerShotList.Walk([&](TPlayerShot& s) {
            s.x = at[i].first;
            s.y = at[i].second;
            s.dx = -0.15f;  // the update adds 0.15: the flame stays where it is
            ++i;
            return true;
        });
    };
    for (auto _ : state) {
        state.PauseTiming();
        putBack();
        state.ResumeTiming();
        if (P == Pass::Game) {
            PlayerShotPass(g.play, g.lists.playerShotList);
        } else {
            g.lists.playerShotList.Walk([&](TPlayerShot& s) {
                s.Update(g.play);
                return true;
            });
        }
        benchmark::DoNotOptimize(g.run.score);
    }
    if (g.run.score != 0 || g.lists.playerShotList.Size() != at.size()) state.SkipWithError("a flame touched an enemy");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
void BM_PlayerShotPassAmongEnemies(benchmark::State& s) { ShotsAmongEnemies<Pass::Game, false>(s); }
void BM_PlayerShotPassAmongEnemiesPlainLoop(benchmark::State& s) { ShotsAmongEnemies<Pass::Plain, false>(s); }
void BM_PlayerShotPassNearEnemies(benchmark::State& s) { ShotsAmongEnemies<Pass::Game, true>(s); }
void BM_PlayerShotPassNearEnemiesPlainLoop(benchmark::State& s) { ShotsAmongEnemies<Pass::Plain, true>(s); }
BENCHMARK(BM_PlayerShotPassAmongEnemies)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerShotPassAmongEnemiesPlainLoop)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerShotPassNearEnemies)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerShotPassNearEnemiesPlainLoop)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Whole level frames from frame 6200, where the straight waves join what is
// left of the path waves and every enemy moves twice per frame soon after;
// the dragon holds fire with the triple weapon the whole time.
void BM_LevelFrameBusiest(benchmark::State& state) {
    Level l;
    Game& g = l.game;
    g.dragon.weapon = WeaponTriple;
    g.run.lives = 1000000;  // keep it alive through the stretch
    l.platform.KeyEvent(vk::Space, true);
    while (g.run.levelFrame < 6200) g.Step(g.pf.TakeInput());
    for (auto _ : state) {
        if (!g.Step(g.pf.TakeInput()) || g.flow.screen != Screen::Level) {
            state.SkipWithError("left the level");
            break;
        }
    }
    state.counters["enemies"] = static_cast<double>(g.lists.enemyList.Size());
    state.counters["shots"] = static_cast<double>(g.lists.playerShotList.Size());
}
BENCHMARK(BM_LevelFrameBusiest)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zavok
