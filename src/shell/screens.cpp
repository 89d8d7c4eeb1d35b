// Title, options, level intro, game over and credits.
#include "shell/game.h"

namespace zavok {

void Game::TitleScreen() { screen = Screen::Title; frameLeft = true; }
void Game::OptionsScreen() { screen = Screen::Options; frameLeft = true; }
void Game::LevelIntroScreen() { screen = Screen::Intro; frameLeft = true; }
void Game::GameOverScreen() { screen = Screen::GameOver; frameLeft = true; }
void Game::CreditsScreen() { screen = Screen::Credits; frameLeft = true; }
// Until the menus exist, the title leads straight into the level.
void Game::TitleFrame() { levelActive = 1; RunLevel(); }
void Game::OptionsFrame() {}
void Game::IntroFrame() {}
void Game::GameOverFrame() { pf.Flip(); }
void Game::CreditsFrame() { pf.Flip(); }
void Game::SettleBestScore() {}
std::int32_t Game::ReadBestScore() { return 0; }

}  // namespace zavok
