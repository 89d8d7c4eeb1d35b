// Fruit left behind by a destroyed enemy: it pops up, arcs over and falls off
// the bottom while drifting left with the landscape.
#include "core/play.h"

namespace zavok {

TFruit* TFruit::Create(LevelContext& g, float x, float y, int frame) {
    auto* f = new TFruit;
    f->x = x;
    f->y = y;
    f->riseSpeed = 3.25f;
    f->frame = frame;
    f->AddTo(g.lists.fruitList);
    return f;
}

void TFruit::Update(LevelContext& g) {
    // Shown at three quarters of its size...
    g.pf.SetScale(0.75f, 0.75f);
    g.pf.DrawImage(*g.assets.fruit, frame, x, y);
    g.pf.SetScale(1.0f, 1.0f);

    y -= riseSpeed;
    x -= g.dragon.scoreStage >= 2 ? 1.25f : 1.0f;  // faster once the score is high
    riseSpeed -= 0.15f;
    if (y >= 240.0f) Remove();

    // ...but caught with the whole picture.
    if (TouchesDragon(g, *g.assets.fruit, frame, x, y)) {
        g.pf.PlaySound(g.assets.fruitSnd);
        Remove();
        if (frame == 4) g.run.score -= 300;  // the lemon
        g.run.score += 100;
    }
}

void FruitPass(LevelContext& g) {
    g.lists.fruitList.Walk([&g](TFruit& f) {
        f.Update(g);
        return true;
    });
}

}  // namespace zavok
