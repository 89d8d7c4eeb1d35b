// The dragon the player steers.
#include "shell/game.h"

namespace zavok {

void Game::DragonPass() {}
void Game::ApplyPendingDragonHit() {}

}  // namespace zavok
