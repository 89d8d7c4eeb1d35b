// The level: the new-game reset and one frame of the level loop.
#include <type_traits>

#include "shell/game.h"

namespace zavok {

void Game::RunLevel() {
    flow.screen = Screen::Level;
    flow.frameLeft = true;
    ResetGame();
}

namespace {

template <typename T>
void Renew(T& field, const T& start) {
    field = start;
}
template <typename T>
void Renew(ObjectList<T>& list, const ObjectList<T>&) {
    list.Clear();
}

}  // namespace

void Game::ResetGame() {
    VisitOwners([](const char*, auto& owner) {
        using Owner = std::decay_t<decltype(owner)>;
        const Owner start;
        Owner::Fields([&](const char*, auto member, unsigned marks, int) {
            if (marks & kNewGame) Renew(owner.*member, start.*member);
        });
    });
    boss.energy = 10000;
    dragon.wingClock = static_cast<std::int32_t>(pf.Millis());
    run.levelStartMs = static_cast<std::int32_t>(pf.Millis());
}

void Game::LevelFrame() {
    pf.WaitFrameTimer();
    pf.Clear();
    pf.SetBlend(Blend::Alpha);
    SceneryPass();
    EnemyPass();
    EnemyBulletPass();
    ItemPass();
    DragonPass();
    if (flow.frameLeft) return;  // the dragon's fall ended: game over
    FruitPass();
    if (run.levelFrame >= 7500) BossUpdate();
    WaveScript();

    pf.SetColour(255, 230, 230);
    // The clock is read anew for each test, so both messages can show in the
    // frame that crosses the 2000 ms mark.
    const auto sinceStart = [this] { return MillisSince(pf.Millis(), static_cast<std::uint32_t>(run.levelStartMs)); };
    if (sinceStart() <= 2000) DrawBitmapText("READY", 60, 90, 16);
    if (sinceStart() >= 2000 && sinceStart() <= 3000) DrawBitmapText("GO <<", 60, 90, 16);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);

    PlayerShotPass(lists.playerShotList);
    if (flow.frameLeft) return;  // the boss was beaten: credits
    ExplosionPass();
    DrawHud();

    if (pf.KeyDown(vk::P)) {
        flow.levelActive = 0;
        flow.creditsActive = 1;
        CreditsScreen();
        return;
    }
    if (pf.KeyPressed(vk::Esc)) {
        flow.levelActive = 0;
        flow.gameOverActive = 1;
        GameOverScreen();
        return;
    }
    pf.Flip();
}

}  // namespace zavok
