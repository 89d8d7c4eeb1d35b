// Enemies on their paths.
#include "shell/game.h"

namespace zavok {

TEnemy* TEnemy::CreateOnPath(Game&, float, float, std::uint8_t, int, int, int, int, int, int, int, int, int) { return nullptr; }
TEnemy* TEnemy::CreateStraight(Game&, float, float, std::uint8_t, float, int) { return nullptr; }
void TEnemy::Update(Game&) {}
void Game::EnemyPass() {}

}  // namespace zavok
