// The whole state of one run of the game, and its operations. Everything the
// game changes lives here, so a test or a benchmark can make a fresh game.
// The operations are defined in the file of the subsystem that owns them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/game_input.h"
#include "core/play.h"
#include "core/rules.h"
#include "core/world.h"
#include "platform/platform.h"
#include "shell/flow.h"

namespace zavok {

class BestScoreStore;

struct GameOptions {
    int displayDepth = 0;                // 0 window, 16 full screen
    std::optional<std::uint64_t> seed;   // instead of the millisecond clock
    BestScoreStore* bestScores = nullptr;  // where the best score is kept; none: "Scores.dat" here
    // Only for drawing: the sky that flickers before the boss is drawn with
    // one steady tint. The flicker itself (its random picks, skyTint) runs on
    // unchanged, so the game plays exactly the same with or without it.
    bool reduceFlashing = false;
};

// One picture or sound, and how it is loaded: a sound (music loops) or a
// picture cut into `frames` cells of cellW x cellH (0: the whole picture).
struct AssetEntry {
    const char* name;
    SoundId Assets::*sound = nullptr;
    bool looping = false;
    const Picture* Assets::*picture = nullptr;
    int cellW = 0, cellH = 0, frames = 1;
    bool masking = false, filtering = false;
};
extern const AssetEntry kAssetTable[25];

class Game : private WorldEvents {
public:
    explicit Game(Platform& platform, GameOptions options = {});
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up: registers and loads everything, opens the display and enters
    // the title screen. False when the display cannot be opened. `clockMs`:
    // the millisecond clock now (the seed, when the options give none).
    bool Startup(std::uint32_t clockMs);
    // Runs one frame of the current screen with that frame's input. False
    // once the program has ended.
    bool Step(const InputState& frameInput);

    Platform& pf;  // drawing and sound; never input or time
    GameOptions options;
    GameInput input;
    Assets assets;
    // The levels in the order they are played (the game's own unless a test
    // changes them before start-up).
    std::vector<const LevelDef*> levels;

    // ---- the state ----
    Flow flow;    // the screens
    World world;  // the level's play
    // The world's owners by name, for the shell's own passes.
    Run& run = world.run;
    Dragon& dragon = world.dragon;
    Boss& boss = world.boss;
    Scenery& scenery = world.scenery;
    Lists& lists = world.lists;
    Random& rng = world.rng;
    const LevelDef& Level() const { return *world.level; }
    // What the level's passes work with.
    LevelContext play{world, pf, assets, input, *this, options.reduceFlashing};

    // Every owner of state, with the name of its object in the dump (none:
    // its dumped fields stand among the frame's own keys), in the dump's order.
    template <class V>
    void VisitOwners(V&& v) {
        v(nullptr, flow);
        world.VisitOwners(v);
    }
    template <class V>
    void VisitOwners(V&& v) const {
        const_cast<Game*>(this)->VisitOwners([&](const char* name, const auto& owner) { v(name, owner); });
    }

    // ---- shell (src/shell) ----
    // Leaves the current screen for `to`: the screens' flags, the entry
    // actions of `to`, and nothing more of the current frame runs (no flip).
    // The end of the program leaves the flags as they are.
    void Enter(Screen to);
    void TitleFrame();
    void OptionsFrame();
    void IntroFrame();
    void LevelFrame();
    // The level frame's own passes.
    void LevelFrameBegins();
    void BossPass();
    void StartMessages();
    void LevelKeys();
    void LevelFrameEnds();
    void GameOverFrame();
    void CreditsFrame();
    void ResetGame();
    void SettleBestScore();
    void CatchUpBestScore();  // a save that ended after GAME OVER was entered
    void DrawBitmapText(const std::string& text, int x, int y, int step);
    void DrawHud();
    void DrawScanlines(float alpha);
    std::int32_t ReadBestScore();  // missing or unreadable: 0

    // A hash of everything that decides the game's play: positions, scores,
    // lists, the random generator. Left out is what only the millisecond
    // clock times (the wing, the explosions, the start messages), which may
    // differ between a game and its replay.
    // `layout`: the hash as that layout takes it (a replay's header names
    // the layout it was recorded under).
    std::uint64_t StateHash(int layout = kHashLayout) const;

private:
    // What the level reports: the screen changes at once.
    void Happened(WorldEvent e) override;
    bool FrameLeft() const override { return flow.frameLeft; }
};

}  // namespace zavok
