// A scripted player. Each frame it looks at the game and decides the input of
// the next frame, as events of the headless input-script vocabulary (down,
// up and tap of a key). Used to make the replays that tests, benchmarks and
// regression checks run, and by tests that need a whole game played.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/game.h"

namespace zavok::bot {

enum class Strategy : std::uint8_t {
    Win,    // fire, dodge, line up with enemies, take the items, beat the boss
    Lose,   // no fire, fly into the enemies until the game is over
    Weave,  // fire and weave up and down, whatever comes
};

const char* StrategyName(Strategy s);
// "win", "lose", "weave"; false for anything else.
bool ParseStrategy(const std::string& text, Strategy& out);

struct BotOptions {
    Strategy strategy = Strategy::Win;
    int horizon = 30;       // frames looked ahead when steering
    bool takeItems = true;  // fly to the weapon items (Win)
};

struct BotEvent {
    enum Kind : std::uint8_t { Down, Up, Tap } kind = Tap;
    int key = 0;
    // The event as an input-script line without its frame: "down space".
    std::string Text() const;
    bool operator==(const BotEvent&) const = default;
};

// Feeds an event to the platform exactly as the headless runner feeds the
// same line of a script.
void ApplyBotEvent(const BotEvent& e, Platform& pf);

class Autoplayer {
public:
    explicit Autoplayer(BotOptions options = {});

    // The events to apply before the next frame runs, given the game as the
    // last frame left it. Only changes are sent: a key already held is not
    // pressed again.
    std::vector<BotEvent> Decide(const Game& g);

    const BotOptions& Options() const { return options_; }

private:
    struct Move {
        int dx = 0, dy = 0;  // -1, 0, 1 each
        bool fire = false;
    };
    // A thing that can hurt the dragon, as it will stand in some future frame.
    struct Danger {
        const Picture* pic;
        int frame;
        int x, y;
        int margin;  // pixels of room wanted around it
    };

    std::vector<BotEvent> TitleInput(const Game& g);
    void SyncHeld(const Game& g);
    void Want(int key, bool down, std::vector<BotEvent>& out);
    void WantMove(const Move& m, std::vector<BotEvent>& out);

    Move PlanWin(const Game& g);
    Move PlanLose(const Game& g);
    Move PlanWeave(const Game& g);

    // Fills dangers_[k] with what can touch the dragon in the k-th frame from
    // now (1 = the next frame), for k up to horizon + 1. Also fills the
    // enemies' future places in enemyTrack_.
    void Predict(const Game& g);
    // Where the dragon should be heading for: fills targetX_, targetY_.
    void ChooseTarget(const Game& g);

    BotOptions options_;
    std::array<bool, kKeyCount> held_{};
    int weaveDir_ = -1;

    std::vector<std::vector<Danger>> dangers_;
    struct Track {
        std::vector<float> x, y;  // place after each future frame, 1-based (index 0 = now)
        int hitPoints = 0;
        int kind = 0;
    };
    std::vector<Track> enemyTrack_;
    std::vector<std::pair<int, int>> bossTrack_;  // (bossX, bossY) after each future frame, index 0 = now
    float targetX_ = 40, targetY_ = 100;
};

// What a whole bot game came to.
struct RunSummary {
    std::int64_t frames = 0;
    Screen finalScreen = Screen::Title;
    std::int32_t score = 0, lives = 0, levelFrame = 0, bossEnergy = 0;
    std::uint64_t hash = 0;
    bool tookTriple = false, tookStream = false;  // the dragon held that weapon at some time
    bool Won() const { return finalScreen == Screen::Credits && bossEnergy <= 0; }
};

// Called after every frame with its number (from 1), the events applied
// before it, and the game as the frame left it.
using FrameSink = std::function<void(std::int64_t frame, const std::vector<BotEvent>& events, const Game& g)>;

// Plays a headless game from start-up with the bot until the first frame of
// the credits or game-over screen has run, the program ends, or maxFrames.
// The best-score file is read and written in the working directory.
RunSummary PlayHeadless(Autoplayer& bot, std::uint64_t seed, std::int64_t maxFrames, const FrameSink& sink = {});

// The same game written as a replay: the header (format, seed, version, the
// best score in the working directory's file), the bot's events, a hash line
// after every 300th frame and the end line after the last frame.
RunSummary RecordReplay(Autoplayer& bot, std::uint64_t seed, std::int64_t maxFrames, const std::string& gameVersion,
                        std::string& text);

}  // namespace zavok::bot
