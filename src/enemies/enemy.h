// An enemy of the level: on a cubic Bezier path (kinds 0-9) or flying
// straight (kinds 10 and 11).
#pragma once
#include <cstdint>

#include "enemies/path.h"
#include "core/fields.h"
#include "core/list.h"

namespace zavok {

struct LevelContext;

class TEnemy {
public:
    float x = 0, y = 0;
    // Subtracted from x, so a positive speed flies left; kind 10 flips the sign at the middle to
    // fly back.
    float speed = 0;
    std::int32_t hitPoints = 0;
    std::uint8_t tintBlue = 0;
    std::uint8_t kind = 0;
    std::int32_t frame = 0;
    // Place on the curve: at 0.0025 an update it reaches the end point (1) after about 400
    // updates, then runs on past it until age 500 removes the enemy.
    float t = 0;
    std::int32_t age = 0;
    std::int32_t startX = 0, startY = 0;
    std::int32_t ctrl1X = 0, ctrl1Y = 0;
    std::int32_t endX = 0, endY = 0;
    std::int32_t ctrl2X = 0, ctrl2Y = 0;
    ListNode<TEnemy>* link = nullptr;
    // Advances only for kinds with a nonzero fireAt; the shot leaves when the two are equal, so
    // just once, at update 200 for kind 0.
    std::int32_t fireClock = 0;

    // The path's points are fixed when the enemy is made: not hashed.
    template <class V>
    static void Fields(V&& v) {
        v("kind", &TEnemy::kind, kKeep, 5);
        v("frame", &TEnemy::frame, kKeep, 6);
        v("x", &TEnemy::x, kKeep, 0);
        v("y", &TEnemy::y, kKeep, 1);
        v("hitPoints", &TEnemy::hitPoints, kKeep, 3);
        v("tintBlue", &TEnemy::tintBlue, kKeep, 4);
        v("age", &TEnemy::age, kKeep, 8);
        v("t", &TEnemy::t, kKeep, 7);
        v("speed", &TEnemy::speed, kKeep, 2);
        v("fireClock", &TEnemy::fireClock, kUndumped, 9);
        v("startX", &TEnemy::startX, kUndumped, kUnhashed);
        v("startY", &TEnemy::startY, kUndumped, kUnhashed);
        v("ctrl1X", &TEnemy::ctrl1X, kUndumped, kUnhashed);
        v("ctrl1Y", &TEnemy::ctrl1Y, kUndumped, kUnhashed);
        v("endX", &TEnemy::endX, kUndumped, kUnhashed);
        v("endY", &TEnemy::endY, kUndumped, kUnhashed);
        v("ctrl2X", &TEnemy::ctrl2X, kUndumped, kUnhashed);
        v("ctrl2Y", &TEnemy::ctrl2Y, kUndumped, kUnhashed);
    }

    // For kinds 0-9 the x and y given here last only until the first Update, which puts the enemy
    // at the path's start.
    static TEnemy* CreateOnPath(LevelContext& g, float x, float y, std::uint8_t kind, const Path& path, int frame);
    static TEnemy* CreateStraight(LevelContext& g, float x, float y, std::uint8_t kind, float speed, int frame);

    void Update(LevelContext& g);
    // Update still reads x and y after this to place the explosion, so the object must outlive its
    // unlinking.
    void Remove() { if (link && link->owner) link->owner->Unlink(link); }
    void AddTo(ObjectList<TEnemy>& list) { link = list.Append(std::unique_ptr<TEnemy>(this)); }
};

}  // namespace zavok
