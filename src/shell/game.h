// The whole state of one run of the game, and its operations. Everything the
// game changes lives here, so a test or a benchmark can make a fresh game.
// The operations are defined in the file of the subsystem that owns them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "enemies/bullet.h"
#include "enemies/enemy.h"
#include "pickups/explosion.h"
#include "pickups/fruit.h"
#include "pickups/item.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "player/shot.h"
#include "shell/game_input.h"
#include "shell/list.h"

namespace zavok {

enum Weapon : std::uint8_t { WeaponSingle, WeaponStream, WeaponTriple };

enum class Screen : std::uint8_t { Title, Options, Intro, Level, GameOver, Credits, Exit };

const char* ScreenName(Screen s);
const char* WeaponName(Weapon w);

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

// Pictures and sounds, loaded once at start-up and never freed.
struct Assets {
    const Picture* ballMon = nullptr;
    const Picture* finalTitle = nullptr;
    const Picture* spark = nullptr;
    const Picture* flame = nullptr;
    const Picture* dragonStrip = nullptr;
    const Picture* wings = nullptr;
    const Picture* sky = nullptr;
    const Picture* rocks = nullptr;
    const Picture* skyClouds = nullptr;
    const Picture* enemyStrip = nullptr;
    const Picture* explosion = nullptr;
    const Picture* bomb = nullptr;
    const Picture* items = nullptr;
    const Picture* fruit = nullptr;
    SoundId inGameMusic = -1, introMusic = -1;
    SoundId bubbles = -1, fruitSnd = -1, warp = -1, dragonFire = -1, bossHit = -1, dragonHitSnd = -1,
            exploSnd = -1, itemSnd = -1;
};

// The embedded files, in the order they are registered at start-up.
struct AssetEntry {
    const char* name;
};
extern const AssetEntry kAssetTable[25];

class Game {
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
    const Picture* fontImage = nullptr;
    Random rng;

    // ---- screen flow ----
    Screen screen = Screen::Title;
    bool frameLeft = false;  // the current frame entered another screen: nothing more of it runs
    int exitStatus = 0;
    std::uint8_t titleActive = 1, optionsActive = 0;
    std::int32_t introActive = 0;
    std::uint8_t levelActive = 1, gameOverActive = 0;
    std::int32_t creditsActive = 0;
    std::uint8_t titleChoice = 0;
    std::int32_t optionsChoice = 0;
    std::uint8_t useKeyboard = 1, useJoypad = 0;
    PlaybackId titleMusicChannel = 0, gameMusicChannel = 0;
    std::int32_t introFrames = 0;

    // ---- shared state ----
    std::int32_t levelFrame = 0;
    std::int32_t levelStartMs = 0;
    std::int32_t score = 0;
    std::int32_t lives = 3;
    std::int32_t bestScore = 0;
    std::int32_t bossEnergy = 0;
    std::int32_t bossGaugeStep = 0;

    // ---- the dragon ----
    float dragonX = 50, dragonY = 120;
    float dragonSpeedX = 0, dragonSpeedY = 0;
    float dragonThrust = 0.2f;
    std::uint8_t dragonFrame = 0;
    std::uint8_t dragonFiring = 0;
    std::uint8_t fireDelay = 8;
    Weapon dragonWeapon = WeaponSingle;
    std::uint8_t wingFrame = 0;
    std::uint8_t wingDelay = 25;
    std::int32_t wingClock = 0;
    std::uint8_t dragonTintG = 254, dragonTintB = 254;
    std::uint8_t dragonHit = 0;
    std::uint8_t dragonDead = 0;
    float dragonAngle = 0;
    float dragonSpin = 0;
    float dragonFallSpeed = 3.25f;
    std::uint8_t scoreStage = 0;
    ShotColour shotColour{255, 0, 50};

    // ---- the boss ----
    std::int32_t bossX = 144, bossY = 104;
    std::int32_t bossSpeed = 2;
    std::int32_t bossStepX = 0, bossStepY = 0;
    std::int32_t bossRunLeft = 0;
    std::int32_t bossSweep = 0;
    std::int32_t bossSweepStep = 15;
    float bossAlpha = 0;
    std::int32_t bossFrame = 0;

    // ---- scenery ----
    std::int32_t skyX[2] = {0, 320};
    std::int32_t rockX[2] = {0, 320};
    int skyTint[3] = {255, 255, 255};

    // ---- explosions ----
    std::int32_t explosionClock = 0;
    std::int32_t explosionDelay = 25;

    // ---- the six lists ----
    ObjectList<TEnemy> enemyList;
    ObjectList<TEnemyBullet> enemyBulletList;
    ObjectList<TPlayerShot> playerShotList;
    ObjectList<TExplosion> explosionList;
    ObjectList<TFruit> fruitList;
    ObjectList<TItem> itemList;

    // ---- shell (src/shell) ----
    void TitleScreen();       // enter the title screen
    void OptionsScreen();     // enter the options screen
    void LevelIntroScreen();  // enter the level intro
    void RunLevel();          // enter the level: the new-game reset
    void GameOverScreen();    // enter the game-over screen
    void CreditsScreen();     // enter the credits
    void TitleFrame();
    void OptionsFrame();
    void IntroFrame();
    void LevelFrame();
    void GameOverFrame();
    void CreditsFrame();
    void ResetGame();
    void EmptyLists();  // enemies, shots, explosions, bullets, fruit, items
    void SettleBestScore();
    void LoadBitmapFont(const char* name, int cellW, int cellH, int firstCell, int count);
    void DrawBitmapText(const std::string& text, int x, int y, int step);
    void DrawHud();
    void DrawScanlines(float alpha);
    std::int32_t ReadBestScore();  // missing or unreadable: 0

    // ---- player (src/player) ----
    void DragonPass();
    void ApplyPendingDragonHit();
    void PlayerShotPass(ObjectList<TPlayerShot>& list);

    // ---- enemies (src/enemies) ----
    void EnemyPass();
    void EnemyBulletPass();
    void BossUpdate();
    void WaveScript();

    // ---- pickups, effects and scenery (src/pickups) ----
    void SceneryPass();
    int SkyShadeDrawn() const;  // the green and blue the sky is drawn with
    void ExplosionPass();
    void FruitPass();
    void ItemPass();

    // A hash of everything that decides the game's play: positions, scores,
    // lists, the random generator. Left out is what only the millisecond
    // clock times (the wing, the explosions, the start messages), which may
    // differ between a game and its replay.
    std::uint64_t StateHash() const;

    // Whole-pixel overlap of the dragon's body with a picture frame at (x, y).
    bool TouchesDragon(const Picture& p, int frame, float x, float y) const;

private:
    void CollectRemoved();
};

}  // namespace zavok
