#include "shell/game.h"
namespace zavok {
TExplosion* TExplosion::Create(Game&, float, float) { return nullptr; }
void TExplosion::Update(Game&) {}
void Game::ExplosionPass() {}
}  // namespace zavok
