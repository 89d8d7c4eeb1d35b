// The boss.
#include "shell/game.h"

namespace zavok {

void Game::BossUpdate() {}

}  // namespace zavok
