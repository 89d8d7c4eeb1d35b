// Explosions: ten frames of an additive burst. One clock paces them all, so
// the oldest explosion animates and the younger ones wait their turn.
#include "core/play.h"

namespace zavok {

TExplosion* TExplosion::Create(LevelContext& g, float x, float y) {
    auto* e = new TExplosion;
    e->x = x;
    e->y = y;
    e->frame = 0;
    e->AddTo(g.lists.explosionList);
    return e;
}

void TExplosion::Update(LevelContext& g) {
    const std::uint32_t sinceLast = MillisSince(g.input.Millis(), static_cast<std::uint32_t>(g.lists.explosionClock));
    if (sinceLast > static_cast<std::uint32_t>(g.lists.explosionDelay)) {
        frame = static_cast<std::uint8_t>(frame + 1);
        if (frame >= 9) Remove();  // still drawn below, one last time
        g.lists.explosionClock = static_cast<std::int32_t>(g.input.Millis());
    }
    g.pf.SetBlend(Blend::Add);
    g.pf.DrawImage(*g.assets.explosion, frame, x, y);
    g.pf.SetBlend(Blend::Alpha);
}

void ExplosionPass(LevelContext& g) {
    g.lists.explosionList.Walk([&g](TExplosion& e) {
        e.Update(g);
        return true;
    });
}

}  // namespace zavok
