// The dragon's shots.
#include "shell/game.h"

namespace zavok {

TPlayerShot* TPlayerShot::CreateShot(Game&, float, float, ShotColour) { return nullptr; }
TPlayerShot* TPlayerShot::CreateShotUp(Game&, float, float, ShotColour) { return nullptr; }
TPlayerShot* TPlayerShot::CreateShotDown(Game&, float, float, ShotColour) { return nullptr; }
void TPlayerShot::Update(Game&) {}
void Game::PlayerShotPass(ObjectList<TPlayerShot>& list) {
    list.Walk([this](TPlayerShot& s) { s.Update(*this); return !frameLeft; });
}

}  // namespace zavok
