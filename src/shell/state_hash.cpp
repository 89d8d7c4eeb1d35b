#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "shell/game.h"

namespace zavok {

namespace {

class Hasher {
public:
    template <typename T>
    Hasher& operator<<(const T& v) {
        if constexpr (std::is_same_v<T, std::size_t>) {
            // The lists' lengths count as 64 bits everywhere: the browser's
            // build is a 32-bit machine, and must hash as the desktop does.
            const std::uint64_t wide = v;
            Bytes(&wide, sizeof wide);
        } else {
            Bytes(&v, sizeof(T));
        }
        return *this;
    }
    std::uint64_t Value() const { return h_; }

private:
    void Bytes(const void* p, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ bytes[i]) * 0x100000001B3ull;
    }
    std::uint64_t h_ = 0xCBF29CE484222325ull;  // FNV-1a
};

}  // namespace

std::uint64_t Game::StateHash() const {
    Hasher h;
    h << static_cast<int>(screen) << titleActive << optionsActive << introActive << levelActive << gameOverActive
      << creditsActive << titleChoice << optionsChoice << useKeyboard << useJoypad << introFrames;
    h << levelFrame << score << lives << bestScore << bossEnergy << bossGaugeStep;
    h << dragonX << dragonY << dragonSpeedX << dragonSpeedY << dragonThrust << dragonFrame << dragonFiring << fireDelay
      << static_cast<int>(dragonWeapon) << dragonTintG << dragonTintB << dragonHit << dragonDead << dragonAngle
      << dragonSpin << dragonFallSpeed << scoreStage;
    h << bossX << bossY << bossStepX << bossStepY << bossRunLeft << bossSweep << bossSweepStep << bossAlpha << bossFrame;
    h << skyX[0] << skyX[1] << rockX[0] << rockX[1] << skyTint[0] << skyTint[1] << skyTint[2];
    h << rng.State();
    h << enemyList.Size();
    enemyList.ForEach([&](const TEnemy& e) {
        h << e.x << e.y << e.speed << e.hitPoints << e.tintBlue << e.kind << e.frame << e.t << e.age << e.fireClock;
    });
    h << enemyBulletList.Size();
    enemyBulletList.ForEach([&](const TEnemyBullet& b) { h << b.x << b.y << b.dx << b.dy << b.kind; });
    h << playerShotList.Size();
    playerShotList.ForEach([&](const TPlayerShot& s) {
        h << s.x << s.y << s.dx << s.dy << s.colour.g << s.angle << s.spin;
    });
    h << fruitList.Size();
    fruitList.ForEach([&](const TFruit& f) { h << f.x << f.y << f.riseSpeed << f.frame; });
    h << itemList.Size();
    itemList.ForEach([&](const TItem& i) { h << i.x << i.y << i.kind << i.tintGreen << i.tintBlue; });
    return h.Value();
}

}  // namespace zavok
