// The level: the new-game reset and one frame of the level loop.
#include <type_traits>

#include "shell/game.h"

namespace zavok {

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
    boss.energy = level.bossEnergy;
    dragon.wingClock = static_cast<std::int32_t>(input.Millis());
    run.levelStartMs = static_cast<std::int32_t>(input.Millis());
}

void Game::LevelFrame() {
    // The passes of one level frame, in order. The dragon's fall, a shot that
    // beats the boss and the keys at the end leave the level: nothing after
    // the pass that left it runs, not even the flip.
    static constexpr void (Game::*kPasses[])() = {
        &Game::LevelFrameBegins, &Game::SceneryPass,    &Game::EnemyPass,   &Game::EnemyBulletPass,
        &Game::ItemPass,         &Game::DragonPass,     &Game::FruitPass,   &Game::BossPass,
        &Game::WaveScript,       &Game::StartMessages,  &Game::ShotPass,    &Game::ExplosionPass,
        &Game::DrawHud,          &Game::LevelKeys,      &Game::LevelFrameEnds,
    };
    for (const auto pass : kPasses) {
        (this->*pass)();
        if (flow.frameLeft) return;
    }
}

void Game::LevelFrameBegins() {
    pf.WaitFrameTimer();
    pf.Clear();
    pf.SetBlend(Blend::Alpha);
}

void Game::BossPass() {
    if (run.levelFrame >= level.bossFrom) BossUpdate();
}

void Game::StartMessages() {
    pf.SetColour(255, 230, 230);
    // The clock is read anew for each test, so both messages can show in the
    // frame that crosses the 2000 ms mark.
    const auto sinceStart = [this] { return MillisSince(input.Millis(), static_cast<std::uint32_t>(run.levelStartMs)); };
    if (sinceStart() <= 2000) DrawBitmapText("READY", 60, 90, 16);
    if (sinceStart() >= 2000 && sinceStart() <= 3000) DrawBitmapText("GO <<", 60, 90, 16);
    pf.SetColour(255, 255, 255);
    pf.SetAlpha(1.0f);
}

void Game::ShotPass() { PlayerShotPass(lists.playerShotList); }

void Game::LevelKeys() {
    if (input.KeyDown(vk::P))
        Enter(Screen::Credits);
    else if (input.KeyPressed(vk::Esc))
        Enter(Screen::GameOver);
}

void Game::LevelFrameEnds() { pf.Flip(); }

}  // namespace zavok
