// The pictures and sounds the game draws and plays.
#pragma once
#include "platform/platform.h"

namespace zavok {

// Pictures and sounds, loaded once at start-up and never freed.
struct Assets {
    const Picture* ballMon = nullptr;
    const Picture* finalTitle = nullptr;
    const Picture* spark = nullptr;
    const Picture* flame = nullptr;
    const Picture* dragonStrip = nullptr;
    const Picture* wings = nullptr;
    const Picture* sky = nullptr;
    const Picture* rocks = nullptr;
    const Picture* skyClouds = nullptr;
    const Picture* enemyStrip = nullptr;
    const Picture* explosion = nullptr;
    const Picture* bomb = nullptr;
    const Picture* items = nullptr;
    const Picture* fruit = nullptr;
    const Picture* font = nullptr;  // the bitmap font: one cell a character from the space on
    SoundId inGameMusic = -1, introMusic = -1;
    SoundId bubbles = -1, fruitSnd = -1, warp = -1, dragonFire = -1, bossHit = -1, dragonHitSnd = -1,
            exploSnd = -1, itemSnd = -1;
};

}  // namespace zavok
