// The level's timetable.
#include "shell/game.h"

namespace zavok {

void Game::WaveScript() { levelFrame += 1; }

}  // namespace zavok
