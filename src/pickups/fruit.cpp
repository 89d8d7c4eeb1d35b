#include "shell/game.h"
namespace zavok {
TFruit* TFruit::Create(Game&, float, float, int) { return nullptr; }
void TFruit::Update(Game&) {}
void Game::FruitPass() {}
}  // namespace zavok
