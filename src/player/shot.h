// One puff of the dragon's fire.
#pragma once
#include "shell/list.h"

namespace zavok {

class Game;

struct ShotColour {
    int r = 0, g = 0, b = 0;
};

class TPlayerShot {
public:
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    ShotColour colour;
    float angle = 0;
    float spin = 0;
    ListNode<TPlayerShot>* link = nullptr;

    static TPlayerShot* CreateShot(Game& g, float x, float y, ShotColour colour);
    static TPlayerShot* CreateShotUp(Game& g, float x, float y, ShotColour colour);
    static TPlayerShot* CreateShotDown(Game& g, float x, float y, ShotColour colour);

    void Update(Game& g);
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    void AddTo(ObjectList<TPlayerShot>& list) { link = list.Append(std::unique_ptr<TPlayerShot>(this)); }
};

}  // namespace zavok
