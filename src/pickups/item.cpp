// Power-up items: flickering tokens that fly in from the right and give the
// dragon a weapon or an extra life when it touches them.
#include <iterator>
#include <optional>

#include "core/play.h"

namespace zavok {

namespace {

// What each item gives the dragon that catches it, by its number (also its
// picture's frame).
struct ItemKind {
    std::optional<Weapon> weapon;
    std::int32_t lives;
};

const ItemKind kItemKinds[] = {
    {WeaponTriple, 0},  // 0
    {WeaponStream, 0},  // 1
    {std::nullopt, 1},  // 2: an extra life
};

}  // namespace

TItem* TItem::Create(LevelContext& g, float x, float y, int kind) {
    auto* it = new TItem;
    it->x = x;
    it->y = y;
    it->speed = 1.0f;
    it->kind = kind;
    it->AddTo(g.lists.itemList);
    return it;
}

void TItem::Update(LevelContext& g) {
    x -= speed;

    // A fresh warm colour every frame makes it flicker.
    tintRed = 255;
    tintGreen = g.rng.Int(1, 254);
    tintBlue = g.rng.Int(1, 254);
    g.pf.SetBlend(Blend::Alpha);
    g.pf.SetAlpha(1.0f);
    g.pf.SetColour(tintRed, tintGreen, tintBlue);
    g.pf.DrawImage(*g.assets.items, kind, x, y);
    g.pf.SetColour(255, 255, 255);
    g.pf.SetAlpha(1.0f);

    if (x <= 0.0f) Remove();  // lost at the left edge

    // Caught even in the update that loses it at the edge.
    if (TouchesDragon(g, *g.assets.items, kind, x, y)) {
        Remove();
        if (kind >= 0 && static_cast<std::size_t>(kind) < std::size(kItemKinds)) {
            const ItemKind& k = kItemKinds[kind];
            if (k.weapon) g.dragon.weapon = *k.weapon;
            g.run.lives += k.lives;
        }
        g.pf.PlaySound(g.assets.itemSnd);
    }
}

void ItemPass(LevelContext& g) {
    g.lists.itemList.Walk([&g](TItem& it) {
        it.Update(g);
        return true;
    });
}

}  // namespace zavok
