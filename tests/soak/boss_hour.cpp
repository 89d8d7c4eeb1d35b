// zavok-boss-hour: an hour of the boss fight (216,000 frames at 60 a second)
// in the headless game, fire held all along with the single weapon.
//
//   zavok-boss-hour [--frames N] [--seed S]
//
// The level is played to the boss phase (levelFrame 7500) and then for N
// more frames (default 216,000). The dragon is kept alive (its lives topped
// up every frame), keeps the single weapon, follows the boss up and down and
// never lets go of Space; the boss's energy is topped up whenever it runs
// low, so the fight never ends. A flame that misses is never removed: it
// flies on to the right, ever faster, and stays in its list (one flame every
// 8 frames at most). So after every frame the lists must hold only their own
// objects, the shots may not outnumber the flames fired, and the other lists
// stay within what the fight keeps on the screen at once. After a warm-up of
// ten minutes the resident memory may grow only by what the kept shots take
// (plus a little slack). The kept flames end far beyond the range of an int
// (x past 3e9 after an hour): built with the sanitizers, every
// float-to-integer conversion of the hour is checked to stay in range.
// Prints the figures; exit status 0 when everything held, 1 otherwise.
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "soak_checks.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZAVOK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAVOK_ASAN 1
#endif
#endif

namespace zavok::soak {
namespace {

// Bounds on what the fight keeps at once. One flame every 8 frames lives
// until it leaves the screen (well under a hundred frames); the boss's fan
// sends 9 bullets a sweep.
constexpr std::size_t kMaxBullets = 200;
constexpr std::size_t kMaxOthers = 400;  // all lists but the shots
// Resident memory may grow this much after the warm-up (allocator slack),
// beyond what the kept shots take, each with its node and heap overhead.
constexpr long kRssSlackKiB = 2048;
constexpr long kBytesPerShot = 256;

template <typename T>
bool WholeNumber(std::string_view s, T& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

long ResidentKiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

int Run(std::int64_t hourFrames, std::uint64_t seed) {
    HeadlessPlatform pf(1000);
    pf.recordDraws = false;
    Game g(pf, GameOptions{0, seed});
    if (!g.Startup(g.pf.Millis())) return 1;

    // Title (PLAY) -> intro -> level.
    pf.TapKey(vk::Enter);
    for (int i = 0; i < 200 && g.flow.screen != Screen::Level; ++i) g.Step(g.pf.TakeInput());
    if (g.flow.screen != Screen::Level) {
        std::fprintf(stderr, "zavok-boss-hour: the level did not start\n");
        return 1;
    }
    pf.KeyEvent(vk::Space, true);

    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0, bossFrames = 0, refills = 0;
    std::size_t maxShots = 0, maxBullets = 0, maxOthers = 0, shotsWarm = 0;
    long rssWarm = 0, peakWarm = 0;
    const std::int64_t warmUp = std::min<std::int64_t>(36000, hourFrames / 2);
    std::int32_t lastEnergy = g.boss.energy;
    std::int64_t hits = 0;

    while (bossFrames < hourFrames) {
        // Kept alive, with the single weapon, level with the boss.
        g.run.lives = 3;
        g.dragon.weapon = WeaponSingle;
        if (g.boss.energy <= 100) {
            g.boss.energy = 10000;
            ++refills;
        }
        lastEnergy = g.boss.energy;
        const float target = static_cast<float>(g.boss.y) + 8.0f;
        pf.KeyEvent(vk::Down, g.run.levelFrame >= 7500 && g.dragon.y < target - 4.0f);
        pf.KeyEvent(vk::Up, g.run.levelFrame >= 7500 && g.dragon.y > target + 4.0f);

        if (!g.Step(g.pf.TakeInput()) || g.flow.screen != Screen::Level) {
            std::fprintf(stderr, "zavok-boss-hour: left the level (%s) at frame %lld\n", ScreenName(g.flow.screen),
                         static_cast<long long>(frames));
            return 1;
        }
        pf.TakeFrame();
        ++frames;
        if (g.run.levelFrame <= 7500) continue;
        ++bossFrames;
        hits += (lastEnergy - g.boss.energy) / 10;

        if (const std::string e = CheckLists(g); !e.empty()) {
            std::fprintf(stderr, "zavok-boss-hour: boss frame %lld: %s\n", static_cast<long long>(bossFrames), e.c_str());
            return 1;
        }
        maxShots = std::max(maxShots, g.lists.playerShotList.Size());
        maxBullets = std::max(maxBullets, g.lists.enemyBulletList.Size());
        maxOthers = std::max(maxOthers, TotalObjects(g) - g.lists.playerShotList.Size());
        if (g.lists.playerShotList.Size() > static_cast<std::size_t>(frames / 8 + 1)) {
            std::fprintf(stderr, "zavok-boss-hour: more shots than flames fired\n");
            return 1;
        }
        if (bossFrames == warmUp) {
            shotsWarm = g.lists.playerShotList.Size();
            rssWarm = ResidentKiB();
            peakWarm = PeakKiB();
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long rssEnd = ResidentKiB(), peakEnd = PeakKiB();

    std::printf("zavok-boss-hour: %lld frames (%lld of them against the boss) in %.1f s, %.0f frames/s\n",
                static_cast<long long>(frames), static_cast<long long>(bossFrames), secs,
                static_cast<double>(frames) / secs);
    std::printf("  boss hits %lld, energy refills %lld, score %d\n", static_cast<long long>(hits),
                static_cast<long long>(refills), g.run.score);
    std::printf("  most at once: shots %zu (kept flames), enemy bullets %zu, all but the shots %zu\n", maxShots,
                maxBullets, maxOthers);
    std::printf("  resident memory after the warm-up %ld KiB, at the end %ld KiB; peak %ld KiB -> %ld KiB\n", rssWarm,
                rssEnd, peakWarm, peakEnd);

    bool ok = true;
    if (hits == 0) {
        std::fprintf(stderr, "zavok-boss-hour: the fire never reached the boss\n");
        ok = false;
    }
    if (maxBullets > kMaxBullets || maxOthers > kMaxOthers) {
        std::fprintf(stderr, "zavok-boss-hour: the lists grew past what the fight keeps on the screen\n");
        ok = false;
    }
#ifndef ZAVOK_ASAN
    // (The address sanitizer keeps freed memory in quarantine: there the
    // figures are printed but not judged.)
    const long kept =
        std::max(0L, static_cast<long>(g.lists.playerShotList.Size()) - static_cast<long>(shotsWarm)) * kBytesPerShot / 1024;
    std::printf("  the shots kept since the warm-up account for %ld KiB\n", kept);
    if (rssEnd - rssWarm > kRssSlackKiB + kept || peakEnd - peakWarm > kRssSlackKiB + kept) {
        std::fprintf(stderr, "zavok-boss-hour: memory grew by %ld KiB during the fight\n", rssEnd - rssWarm);
        ok = false;
    }
#endif
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace zavok::soak

int main(int argc, char** argv) {
    std::int64_t frames = 216000;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view a = argv[i];
        const bool ok = i + 1 < argc && ((a == "--frames" && zavok::soak::WholeNumber(argv[i + 1], frames) && frames > 0) ||
                                         (a == "--seed" && zavok::soak::WholeNumber(argv[i + 1], seed)));
        if (!ok) {
            std::fprintf(stderr, "usage: zavok-boss-hour [--frames N] [--seed S]\n");
            return 2;
        }
    }
    return zavok::soak::Run(frames, seed);
}
