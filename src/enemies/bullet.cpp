// Enemy bullets.
#include "shell/game.h"

namespace zavok {

TEnemyBullet* TEnemyBullet::CreateLeft(Game&, float, float) { return nullptr; }
TEnemyBullet* TEnemyBullet::CreateAngled(Game&, float, float, int) { return nullptr; }
TEnemyBullet* TEnemyBullet::CreateDiagonal(Game&, float, float) { return nullptr; }
void TEnemyBullet::Update(Game&) {}
void Game::EnemyBulletPass() {}

}  // namespace zavok
