// What the passes of a level frame work with: the world they change, the
// platform they draw and sound on (its drawing and sound only; input and
// time come with the frame's controls), the pictures and sounds, and the
// shell to tell what it must act on.
#pragma once
#include <cstdint>

#include "core/assets.h"
#include "core/game_input.h"
#include "core/world.h"
#include "platform/platform.h"

namespace zavok {

// What a level frame reports to the shell, which acts on it at once: the
// screen changes and nothing more of the frame runs.
enum class WorldEvent : std::uint8_t {
    FallEnded,         // the dying dragon has dropped out of the screen
    BossBeaten,        // the boss's energy is gone
    LeaveForCredits,   // the player skips to the credits
    LeaveForGameOver,  // the player gives up
};

class WorldEvents {
public:
    virtual void Happened(WorldEvent e) = 0;
    // The frame has left its screen: the pass that reported stops at once.
    virtual bool FrameLeft() const = 0;

protected:
    ~WorldEvents() = default;
};

struct LevelContext {
    World& world;
    Platform& pf;  // drawing and sound
    const Assets& assets;
    GameInput& input;
    WorldEvents& events;
    const bool& reduceFlashing;  // the programs' choice: drawing only, never play
    // The world's owners by name.
    Run& run = world.run;
    Dragon& dragon = world.dragon;
    Boss& boss = world.boss;
    Scenery& scenery = world.scenery;
    Lists& lists = world.lists;
    Random& rng = world.rng;

    const LevelDef& Level() const { return *world.level; }
    void Report(WorldEvent e) { events.Happened(e); }
    bool FrameLeft() const { return events.FrameLeft(); }
};

// ---- the passes of a level frame, by subsystem ----
// player (src/player)
void DragonPass(LevelContext& g);
void ApplyPendingDragonHit(LevelContext& g);
void PlayerShotPass(LevelContext& g, ObjectList<TPlayerShot>& list);
// Whole-pixel overlap of the dragon's body with a picture frame at (x, y).
bool TouchesDragon(const LevelContext& g, const Picture& p, int frame, float x, float y);
// enemies (src/enemies)
void EnemyPass(LevelContext& g);
void EnemyBulletPass(LevelContext& g);
void BossUpdate(LevelContext& g);
void WaveScript(LevelContext& g);
// pickups, effects and scenery (src/pickups)
void SceneryPass(LevelContext& g);
int SkyShadeDrawn(const LevelContext& g);  // the green and blue the sky is drawn with
void ExplosionPass(LevelContext& g);
void FruitPass(LevelContext& g);
void ItemPass(LevelContext& g);

}  // namespace zavok
