// The pixel-exact overlap test (word-packed masks, rejected by the solid
// boxes first) against a plain per-pixel scan of the overlap rectangle, over
// the same pairs of the game's own sprite frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/embedded.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {
namespace {

struct Pair {
    const Picture* a;
    int fa, ax, ay;
    const Picture* b;
    int fb, bx, by;
};

struct Fixture {
    HeadlessPlatform platform;
    Game game{platform, GameOptions{0, 1}};
    std::vector<Pair> meeting, random, apart;
    Fixture() {
        game.Startup(game.pf.Millis());
        const Picture* pics[] = {game.assets.dragonStrip, game.assets.enemyStrip, game.assets.spark,
                                 game.assets.flame,       game.assets.fruit,      game.assets.bomb,
                                 game.assets.ballMon,     game.assets.items};
        Random r;
        r.Seed(99);
        while (meeting.size() < 4096 || random.size() < 4096 || apart.size() < 4096) {
            const Picture* a = pics[r.Int(0, 7)];
            const Picture* b = pics[r.Int(0, 7)];
            Pair p{a, r.Int(0, a->frames - 1), r.Int(0, 300), r.Int(0, 220),
                   b, r.Int(0, b->frames - 1), 0, 0};
            p.bx = r.Int(0, 300);
            p.by = r.Int(0, 220);
            if (random.size() < 4096) random.push_back(p);
            // Random on-screen pairs whose solid boxes do not meet: what the
            // boxes reject before any mask is read.
            const FrameMask& ma = a->masks[static_cast<std::size_t>(p.fa)];
            const FrameMask& mb = b->masks[static_cast<std::size_t>(p.fb)];
            const bool boxesMeet = p.ax + ma.solidX0 < p.bx + mb.solidX1 && p.bx + mb.solidX0 < p.ax + ma.solidX1 &&
                                   p.ay + ma.solidY0 < p.by + mb.solidY1 && p.by + mb.solidY0 < p.ay + ma.solidY1;
            if (!boxesMeet && apart.size() < 4096) apart.push_back(p);
            // Pairs whose cells meet.
            p.bx = p.ax + r.Int(-b->cellW + 1, a->cellW - 1);
            p.by = p.ay + r.Int(-b->cellH + 1, a->cellH - 1);
            if (meeting.size() < 4096) meeting.push_back(p);
        }
        // Both ways must agree on every pair, or the race means nothing.
        for (const auto* list : {&meeting, &random, &apart})
            for (const Pair& q : *list)
                if (Overlap(*q.a, q.fa, q.ax, q.ay, *q.b, q.fb, q.bx, q.by) !=
                    OverlapByScan(*q.a, q.fa, q.ax, q.ay, *q.b, q.fb, q.bx, q.by)) {
                    std::fprintf(stderr, "overlap_bench: the masks and the scan disagree\n");
                    std::abort();
                }
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

template <bool Masks>
void Run(benchmark::State& state, const std::vector<Pair>& pairs) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i++ & 4095];
        // Kept in a register: no chain through memory from one test to the next.
        bool hit = Masks ? Overlap(*p.a, p.fa, p.ax, p.ay, *p.b, p.fb, p.bx, p.by)
                         : OverlapByScan(*p.a, p.fa, p.ax, p.ay, *p.b, p.fb, p.bx, p.by);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    int hitPairs = 0;
    for (std::size_t k = 0; k < 4096; ++k) hitPairs += OverlapByScan(*pairs[k].a, pairs[k].fa, pairs[k].ax, pairs[k].ay,
                                                                       *pairs[k].b, pairs[k].fb, pairs[k].bx, pairs[k].by);
    state.counters["hit%"] = 100.0 * hitPairs / 4096.0;
}

void BM_OverlapMasks_Meeting(benchmark::State& s) { Run<true>(s, Shared().meeting); }
void BM_OverlapNaive_Meeting(benchmark::State& s) { Run<false>(s, Shared().meeting); }
void BM_OverlapMasks_Random(benchmark::State& s) { Run<true>(s, Shared().random); }
void BM_OverlapNaive_Random(benchmark::State& s) { Run<false>(s, Shared().random); }
void BM_OverlapMasks_Rejected(benchmark::State& s) { Run<true>(s, Shared().apart); }
void BM_OverlapNaive_Rejected(benchmark::State& s) { Run<false>(s, Shared().apart); }
BENCHMARK(BM_OverlapMasks_Meeting);
BENCHMARK(BM_OverlapNaive_Meeting);
BENCHMARK(BM_OverlapMasks_Random);
BENCHMARK(BM_OverlapNaive_Random);
BENCHMARK(BM_OverlapMasks_Rejected);
BENCHMARK(BM_OverlapNaive_Rejected);

}  // namespace
}  // namespace zavok
