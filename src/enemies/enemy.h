// An enemy of the level: on a cubic Bezier path (kinds 0-9) or flying
// straight (kinds 10 and 11).
#pragma once
#include <cstdint>

#include "shell/list.h"

namespace zavok {

class Game;

class TEnemy {
public:
    float x = 0, y = 0;
    float speed = 0;
    std::int32_t hitPoints = 0;
    std::uint8_t tintBlue = 0;
    std::uint8_t kind = 0;
    std::int32_t frame = 0;
    float t = 0;
    std::int32_t age = 0;
    std::int32_t startX = 0, startY = 0;
    std::int32_t ctrl1X = 0, ctrl1Y = 0;
    std::int32_t endX = 0, endY = 0;
    std::int32_t ctrl2X = 0, ctrl2Y = 0;
    ListNode<TEnemy>* link = nullptr;
    std::int32_t fireClock = 0;

    // Note the order of the curve points: start, control 1, END, control 2.
    static TEnemy* CreateOnPath(Game& g, float x, float y, std::uint8_t kind, int startX, int startY, int ctrl1X,
                                int ctrl1Y, int endX, int endY, int ctrl2X, int ctrl2Y, int frame);
    static TEnemy* CreateStraight(Game& g, float x, float y, std::uint8_t kind, float speed, int frame);

    void Update(Game& g);
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    void AddTo(ObjectList<TEnemy>& list) { link = list.Append(std::unique_ptr<TEnemy>(this)); }
};

}  // namespace zavok
