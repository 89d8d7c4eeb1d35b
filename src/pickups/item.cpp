#include "shell/game.h"
namespace zavok {
TItem* TItem::Create(Game&, float, float, int) { return nullptr; }
void TItem::Update(Game&) {}
void Game::ItemPass() {}
}  // namespace zavok
