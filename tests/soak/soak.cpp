// zavok-soak: a monkey plays the headless game for a long time with seeded
// random input and every invariant of the game is checked after every frame.
//
//   zavok-soak [--frames N] [--seed S]
//
// The monkey knows which screen is showing and leans on the keys that lead
// on from it, so every screen comes round often: Enter, Up and Down on the
// menus, arrows and fire held in bursts and the joypad in the level, now and
// then Esc or P there, Space on GAME OVER, Esc on the credits. Esc on the
// title ends the program; then a fresh game starts in the same folder, as a
// player would start the program again. Some games are played with the lives
// topped up and no Esc or P, so that the boss is reached and beaten too.
//
// After every frame:
//   - each list holds only its own objects, as many as it says; outside the
//     level every list is empty;
//   - lives are -1 or more;
//   - the screen changed only along the game's screen flow (title -> intro,
//     options or the end; options -> title; intro -> level; level -> credits
//     or game over; game over -> title; credits -> title), or to the end when
//     the window was closed;
//   - a frame that stayed on its screen flipped once, one that left it did not;
//   - the title music plays on the title only, the in-game music in the
//     level only, never twice;
//   - "Scores.dat" (in a fresh temporary folder) holds exactly the best score
//     of the games that ended in GAME OVER: 4 bytes, little-endian; before the
//     first record there is no file at all; no temporary file is left beside
//     it (only its lock file).
// Exit status 0 when every check held, 1 at the first that did not (with the
// frame, the seed and what went wrong), 2 for a bad option.
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "soak_checks.h"

namespace zavok::soak {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::int64_t frames = 200000;
    std::uint64_t seed = 1;
};

template <typename T>
bool WholeNumber(std::string_view s, T& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc) return false;
        const std::string_view v = argv[++i];
        if (a == "--frames") {
            if (!WholeNumber(v, o.frames) || o.frames < 1) return false;
        } else if (a == "--seed") {
            if (!WholeNumber(v, o.seed)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The edges of the screen flow.
bool Allowed(Screen from, Screen to) {
    if (from == to) return true;
    switch (from) {
        case Screen::Title: return to == Screen::Intro || to == Screen::Options || to == Screen::Exit;
        case Screen::Options: return to == Screen::Title;
        case Screen::Intro: return to == Screen::Level;
        case Screen::Level: return to == Screen::Credits || to == Screen::GameOver;
        case Screen::GameOver: return to == Screen::Title;
        case Screen::Credits: return to == Screen::Title;
        case Screen::Exit: return false;
    }
    return false;
}

// The monkey: random input with a bias for the keys that lead on.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) { rng_.Seed(seed); }

    // One chance in n.
    bool OneIn(int n) { return rng_.Int(1, n) == 1; }
    std::uint64_t NextSeed() { return rng_.Next64(); }

    void NewGame() {
        held_.fill(false);
        godMode = OneIn(4);
    }

    // The input of the frame about to run on `screen`. Returns true when it
    // asked the program to close.
    bool Play(Platform& pf, const Game& g) {
        const Screen screen = g.flow.screen;
        // Noise on every screen: any key, the mouse, the joypad.
        if (OneIn(150)) {
            static constexpr int kKeys[] = {vk::Enter, vk::Esc, vk::Space, vk::Left, vk::Up, vk::Right, vk::Down, vk::P};
            const int key = OneIn(4) ? rng_.Int(0, kKeyCount - 1) : kKeys[rng_.Int(0, 7)];
            // Esc on the title ends the program: rarely.
            if (!(key == vk::Esc && (screen == Screen::Title || godMode) && !OneIn(10))) {
                if (OneIn(3)) Hold(pf, key, !held_[static_cast<std::size_t>(key)]);
                else pf.TapKey(key);
            }
        }
        if (OneIn(400)) pf.MouseClick(rng_.Int(0, 3));
        if (OneIn(200)) {
            InputState& in = pf.Input();
            in.joyPresent = true;
            if (OneIn(2)) {
                const auto b = static_cast<std::size_t>(rng_.Int(0, 5));
                in.joyButtons[b] = !in.joyButtons[b];
            } else {
                static constexpr float kValues[] = {-1.0f, -0.5f, 0.0f, 0.25f, 1.0f};
                in.joyAxes[static_cast<std::size_t>(rng_.Int(0, 1))] = kValues[rng_.Int(0, 4)];
            }
        }
        if (OneIn(1000)) {
            // The joypad is unplugged: nothing of it stays held.
            InputState& in = pf.Input();
            in.joyPresent = false;
            in.joyButtons.fill(false);
            in.joyAxes.fill(0.0f);
        }
        // The window's close button, from whatever screen shows.
        if (OneIn(60000)) {
            pf.Input().quit = true;
            return true;
        }

        switch (screen) {
            case Screen::Title:
                if (OneIn(25)) pf.TapKey(vk::Enter);
                if (OneIn(60)) pf.TapKey(vk::Down);
                if (OneIn(60)) pf.TapKey(vk::Up);
                if (OneIn(150)) pf.MouseClick(1);
                if (OneIn(1500)) pf.TapKey(vk::Esc);
                break;
            case Screen::Options:
                if (OneIn(15)) pf.TapKey(OneIn(2) ? vk::Up : vk::Down);
                if (OneIn(20)) pf.TapKey(vk::Enter);
                break;
            case Screen::Intro: break;
            case Screen::Level:
                if (godMode && g.run.levelFrame >= 7500) {
                    // Against the boss: fire held, level with it, left of it.
                    Hold(pf, vk::Space, true);
                    Hold(pf, vk::Down, g.dragon.y + 4.0f < static_cast<float>(g.boss.y));
                    Hold(pf, vk::Up, g.dragon.y - 4.0f > static_cast<float>(g.boss.y));
                    Hold(pf, vk::Left, g.dragon.x + 60.0f > static_cast<float>(g.boss.x));
                    Hold(pf, vk::Right, g.dragon.x + 120.0f < static_cast<float>(g.boss.x));
                    break;
                }
                // Arrows and fire held in bursts.
                for (const int key : {vk::Left, vk::Right, vk::Up, vk::Down}) {
                    const bool h = held_[static_cast<std::size_t>(key)];
                    if (h ? OneIn(25) : OneIn(40)) Hold(pf, key, !h);
                }
                if (held_[vk::Space] ? OneIn(godMode ? 400 : 60) : OneIn(20)) Hold(pf, vk::Space, !held_[vk::Space]);
                if (OneIn(300)) {
                    InputState& in = pf.Input();
                    in.joyPresent = true;
                    in.joyAxes[0] = static_cast<float>(rng_.Int(-1, 1));
                    in.joyAxes[1] = static_cast<float>(rng_.Int(-1, 1));
                }
                if (!godMode) {
                    if (OneIn(3000)) pf.TapKey(vk::Esc);
                    if (OneIn(6000)) Hold(pf, vk::P, true);
                } else if (held_[vk::P]) {
                    Hold(pf, vk::P, false);
                }
                break;
            case Screen::GameOver:
                if (OneIn(40)) pf.TapKey(vk::Space);
                break;
            case Screen::Credits:
                if (held_[vk::P] && OneIn(5)) Hold(pf, vk::P, false);
                if (OneIn(40)) pf.TapKey(vk::Esc);
                break;
            case Screen::Exit: break;
        }
        return false;
    }

    bool godMode = false;

private:
    void Hold(Platform& pf, int key, bool down) {
        pf.KeyEvent(key, down);
        held_[static_cast<std::size_t>(key)] = down;
    }

    Random rng_;
    std::array<bool, kKeyCount> held_{};
};

// The best-score file as it is on disk: none when absent.
std::optional<std::vector<std::uint8_t>> ScoreFile() {
    std::ifstream f("Scores.dat", std::ios::binary);
    if (!f) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::uint8_t> LittleEndian(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

int Count(const std::vector<std::string>& names, const char* name) {
    int n = 0;
    for (const auto& s : names) n += s == name;
    return n;
}

class Soak {
public:
    explicit Soak(const Options& o) : opt_(o), monkey_(o.seed) {}

    int Run() {
        const auto start = std::chrono::steady_clock::now();
        StartGame();
        for (frame_ = 1; frame_ <= opt_.frames; ++frame_) {
            if (!OneFrame()) return 1;
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Report(secs);
        for (const auto& [from, to] : kFlowTable)
            if (opt_.frames >= 100000 && edges_[{from, to}] == 0) {
                std::fprintf(stderr, "zavok-soak: seed %llu: the edge %s -> %s was never taken in %lld frames\n",
                             static_cast<unsigned long long>(opt_.seed), ScreenName(from), ScreenName(to),
                             static_cast<long long>(opt_.frames));
                return 1;
            }
        return 0;
    }

private:
    static constexpr std::pair<Screen, Screen> kFlowTable[] = {
        {Screen::Title, Screen::Intro},  {Screen::Title, Screen::Options},    {Screen::Title, Screen::Exit},
        {Screen::Options, Screen::Title}, {Screen::Intro, Screen::Level},     {Screen::Level, Screen::Credits},
        {Screen::Level, Screen::GameOver}, {Screen::GameOver, Screen::Title}, {Screen::Credits, Screen::Title},
    };

    void StartGame() {
        game_.reset();
        platform_ = std::make_unique<HeadlessPlatform>(static_cast<std::uint32_t>(monkey_.NextSeed()));
        platform_->recordDraws = false;
        game_ = std::make_unique<Game>(*platform_, GameOptions{0, monkey_.NextSeed()});
        if (!game_->Startup(game_->pf.Millis())) {
            std::fprintf(stderr, "zavok-soak: start-up failed\n");
            std::exit(1);
        }
        platform_->TakeFrame();
        monkey_.NewGame();
        ++games_;
    }

    bool Fail(const std::string& what) {
        std::fprintf(stderr, "zavok-soak: seed %llu, frame %lld (game %lld, screen %s): %s\n",
                     static_cast<unsigned long long>(opt_.seed), static_cast<long long>(frame_),
                     static_cast<long long>(games_), ScreenName(game_->flow.screen), what.c_str());
        return false;
    }

    bool OneFrame() {
        Game& g = *game_;
        HeadlessPlatform& pf = *platform_;
        const Screen before = g.flow.screen;
        if (monkey_.godMode && g.flow.screen == Screen::Level && g.run.lives < 3 && g.dragon.dead == 0) g.run.lives = 3;
        const bool quit = monkey_.Play(pf, g);
        const std::uint64_t flips = pf.flips;
        const bool running = g.Step(g.pf.TakeInput());
        const Screen after = g.flow.screen;

        if (!(Allowed(before, after) || (quit && after == Screen::Exit)))
            return Fail(std::string("screen changed ") + ScreenName(before) + " -> " + ScreenName(after));
        if (running != (after != Screen::Exit)) return Fail("Step's result does not match the screen");
        if (before != after) {
            ++edges_[{before, after}];
            if (pf.flips != flips) return Fail("a frame that left its screen flipped");
        } else if (pf.flips != flips + 1) {
            return Fail("a frame flipped " + std::to_string(pf.flips - flips) + " times");
        }

        if (const std::string e = CheckLists(g); !e.empty()) return Fail(e);
        if (after != Screen::Level && after != Screen::Exit && TotalObjects(g) != 0) return Fail("objects left in the lists outside the level");
        if (g.run.lives < -1) return Fail("lives " + std::to_string(g.run.lives));
        if (after == Screen::Level) {
            maxObjects_ = std::max(maxObjects_, TotalObjects(g));
            maxLevelFrame_ = std::max(maxLevelFrame_, g.run.levelFrame);
        }

        const auto playing = pf.Playing();
        const int title = Count(playing, "intro.ogg"), inGame = Count(playing, "inGame1.ogg");
        if (after != Screen::Exit &&
            (title != (after == Screen::Title ? 1 : 0) || inGame != (after == Screen::Level ? 1 : 0)))
            return Fail("music playing: title " + std::to_string(title) + ", in-game " + std::to_string(inGame));

        if (before == Screen::Level && after == Screen::GameOver) {
            ++gameOvers_;
            if (g.run.score > expectedBest_.value_or(0)) expectedBest_ = g.run.score;
            if (g.run.bestScore != expectedBest_.value_or(0))
                return Fail("BEST SCORE shows " + std::to_string(g.run.bestScore) + ", expected " +
                            std::to_string(expectedBest_.value_or(0)));
        }
        if (before == Screen::Level && after == Screen::Credits) {
            if (g.boss.energy <= 0) ++bossBeaten_;
            else ++creditsByP_;
        }
        if (after == Screen::Level && g.run.levelFrame >= 7500) bossFrames_++;

        const auto file = ScoreFile();
        const std::optional<std::vector<std::uint8_t>> want =
            expectedBest_ ? std::optional(LittleEndian(*expectedBest_)) : std::nullopt;
        if (file != want)
            return Fail(std::string("Scores.dat ") + (file ? "holds " + std::to_string(file->size()) + " bytes" : "is missing") +
                        ", expected " + (want ? std::to_string(*expectedBest_) : std::string("no file")));
        if (before == Screen::Level && after == Screen::GameOver) {
            // Nothing but the file and its lock file is left in the folder.
            for (const auto& entry : fs::directory_iterator(".")) {
                const std::string name = entry.path().filename().string();
                if (name != "Scores.dat" && name != "Scores.dat.lock") return Fail(name + " was left beside Scores.dat");
            }
        }

        pf.TakeFrame();
        if (!running) {
            if (g.flow.exitStatus != 0) return Fail("exit status " + std::to_string(g.flow.exitStatus));
            ++exits_;
            StartGame();
        }
        return true;
    }

    void Report(double secs) {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("zavok-soak: seed %llu: %lld frames in %.1f s (%.0f frames/s), %lld games, peak RSS %ld KiB\n",
                    static_cast<unsigned long long>(opt_.seed), static_cast<long long>(opt_.frames), secs,
                    static_cast<double>(opt_.frames) / secs, static_cast<long long>(games_), ru.ru_maxrss);
        std::printf("  edges:");
        for (const auto& [from, to] : kFlowTable)
            std::printf(" %s->%s %lld", ScreenName(from), ScreenName(to), static_cast<long long>(edges_[{from, to}]));
        std::printf("\n  game overs %lld, credits by P %lld, boss beaten %lld, boss-phase frames %lld, "
                    "furthest levelFrame %d, most objects at once %zu, best score %d, exits %lld\n",
                    static_cast<long long>(gameOvers_), static_cast<long long>(creditsByP_),
                    static_cast<long long>(bossBeaten_), static_cast<long long>(bossFrames_), maxLevelFrame_,
                    maxObjects_, expectedBest_.value_or(0), static_cast<long long>(exits_));
        std::printf("  every invariant held after each of %lld frames\n", static_cast<long long>(opt_.frames));
    }

    Options opt_;
    Monkey monkey_;
    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<Game> game_;
    std::int64_t frame_ = 0;
    std::int64_t games_ = 0, exits_ = 0, gameOvers_ = 0, creditsByP_ = 0, bossBeaten_ = 0, bossFrames_ = 0;
    std::optional<std::int32_t> expectedBest_;  // none: no record written yet
    std::int32_t maxLevelFrame_ = 0;
    std::size_t maxObjects_ = 0;
    std::map<std::pair<Screen, Screen>, std::int64_t> edges_;
};

}  // namespace
}  // namespace zavok::soak

int main(int argc, char** argv) {
    zavok::soak::Options opt;
    if (!zavok::soak::ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr, "usage: zavok-soak [--frames N] [--seed S]\n");
        return 2;
    }
    // A fresh folder of our own: the best-score file starts absent.
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "zavok-soak-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("zavok-soak: mkdtemp");
        return 1;
    }
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    const int status = zavok::soak::Soak(opt).Run();
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
