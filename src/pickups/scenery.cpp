#include "shell/game.h"
namespace zavok {
void Game::SceneryPass() {}
}  // namespace zavok
