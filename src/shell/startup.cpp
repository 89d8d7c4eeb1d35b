#include <cstdio>

#include "platform/embedded.h"
#include "shell/game.h"

namespace zavok {

// Registered in this order at start-up; each name is its own key.
const AssetEntry kAssetTable[25] = {
    {"ballMon.png"},         {"FinalTitle.png"},  {"SparkGFX.png"},    {"flame.png"},
    {"DragonStrip.png"},     {"Wings_Red_Strip.png"}, {"Sky7.png"},    {"RockLayer4.png"},
    {"SkyClouds.png"},       {"Explosion.png"},   {"Bombgfx.png"},     {"items.png"},
    {"Fruit_Strip2.png"},    {"EnemyStrip01_wk3.png"}, {"funny_fonts3.png"}, {"inGame1.ogg"},
    {"intro.ogg"},           {"bubles.wav"},      {"Fruit_snd3.wav"},  {"warp01.wav"},
    {"Dragon_fire3.wav"},    {"bosshit_snd.wav"}, {"Dragon_hit.wav"},  {"Explo_Snd4.wav"},
    {"ItemSound.wav"},
};

const char* ScreenName(Screen s) {
    switch (s) {
        case Screen::Title: return "title";
        case Screen::Options: return "options";
        case Screen::Intro: return "intro";
        case Screen::Level: return "level";
        case Screen::GameOver: return "gameover";
        case Screen::Credits: return "credits";
        case Screen::Exit: return "exit";
    }
    return "?";
}

const char* WeaponName(Weapon w) {
    switch (w) {
        case WeaponSingle: return "single";
        case WeaponStream: return "stream";
        case WeaponTriple: return "triple";
    }
    return "?";
}

Game::Game(Platform& platform, GameOptions opts) : pf(platform), options(opts) {}

bool Game::Startup() {
    // The platform's modules are up and the renderer chosen by the backend;
    // the caption goes on before anything is shown.
    pf.SetCaption("ZAVOK");
    for (const AssetEntry& e : kAssetTable) pf.RegisterEmbedded(e.name, FindBlob(e.name));

    rng.Seed(options.seed ? *options.seed : pf.Millis());

    Assets& a = assets;
    a.inGameMusic = pf.LoadSound("inGame1.ogg", true);
    a.introMusic = pf.LoadSound("intro.ogg", true);
    a.bubbles = pf.LoadSound("bubles.wav", false);
    a.fruitSnd = pf.LoadSound("Fruit_snd3.wav", false);
    a.warp = pf.LoadSound("warp01.wav", false);
    a.dragonFire = pf.LoadSound("Dragon_fire3.wav", false);
    a.bossHit = pf.LoadSound("bosshit_snd.wav", false);
    a.dragonHitSnd = pf.LoadSound("Dragon_hit.wav", false);
    a.exploSnd = pf.LoadSound("Explo_Snd4.wav", false);
    a.itemSnd = pf.LoadSound("ItemSound.wav", false);

    a.ballMon = pf.LoadPicture("ballMon.png", 32, 32, 0, 4, false, false);
    // The 60 Hz frame timer belongs to the platform and runs from here on.
    a.finalTitle = pf.LoadPicture("FinalTitle.png", 0, 0, 0, 1, false, false);
    a.spark = pf.LoadPicture("SparkGFX.png", 0, 0, 0, 1, false, false);
    a.flame = pf.LoadPicture("flame.png", 0, 0, 0, 1, false, false);
    a.dragonStrip = pf.LoadPicture("DragonStrip.png", 24, 24, 0, 2, false, false);
    a.wings = pf.LoadPicture("Wings_Red_Strip.png", 24, 24, 0, 4, false, false);
    a.sky = pf.LoadPicture("Sky7.png", 0, 0, 0, 1, false, false);
    a.rocks = pf.LoadPicture("RockLayer4.png", 0, 0, 0, 1, false, false);
    a.skyClouds = pf.LoadPicture("SkyClouds.png", 0, 0, 0, 1, false, false);
    a.enemyStrip = pf.LoadPicture("EnemyStrip01_wk3.png", 16, 16, 0, 8, false, false);
    a.explosion = pf.LoadPicture("Explosion.png", 32, 32, 0, 10, true, true);
    lists.explosionClock = static_cast<std::int32_t>(pf.Millis());
    a.bomb = pf.LoadPicture("Bombgfx.png", 0, 0, 0, 1, false, false);
    a.items = pf.LoadPicture("items.png", 16, 16, 0, 3, false, false);
    a.fruit = pf.LoadPicture("Fruit_Strip2.png", 32, 32, 0, 8, false, false);
    LoadBitmapFont("funny_fonts3.png", 32, 32, 0, 60);

    const Picture* all[] = {a.ballMon, a.finalTitle, a.spark, a.flame, a.dragonStrip, a.wings, a.sky, a.rocks,
                            a.skyClouds, a.enemyStrip, a.explosion, a.bomb, a.items, a.fruit, fontImage};
    for (const Picture* p : all)
        if (!p) {
            std::fprintf(stderr, "zavok: an embedded picture is missing or damaged\n");
            return false;
        }

    pf.HideCursor();
    if (!pf.OpenDisplay(320, 240, options.displayDepth)) return false;

    flow.titleActive = 1;
    TitleScreen();
    flow.frameLeft = false;
    return true;
}

bool Game::Step() {
    if (flow.screen == Screen::Exit) return false;
    if (pf.QuitRequested()) {
        // The window's close button: end the program from any screen.
        flow.screen = Screen::Exit;
        flow.exitStatus = 0;
        return false;
    }
    flow.frameLeft = false;
    switch (flow.screen) {
        case Screen::Title: TitleFrame(); break;
        case Screen::Options: OptionsFrame(); break;
        case Screen::Intro: IntroFrame(); break;
        case Screen::Level: LevelFrame(); break;
        case Screen::GameOver: GameOverFrame(); break;
        case Screen::Credits: CreditsFrame(); break;
        case Screen::Exit: break;
    }
    CollectRemoved();
    return flow.screen != Screen::Exit;
}

void Game::CollectRemoved() {
    lists.enemyList.Collect();
    lists.enemyBulletList.Collect();
    lists.playerShotList.Collect();
    lists.explosionList.Collect();
    lists.fruitList.Collect();
    lists.itemList.Collect();
}

void Game::EmptyLists() {
    lists.enemyList.Clear();
    lists.playerShotList.Clear();
    lists.explosionList.Clear();
    lists.enemyBulletList.Clear();
    lists.fruitList.Clear();
    lists.itemList.Clear();
}

bool Game::TouchesDragon(const Picture& p, int frame, float x, float y) const {
    return Overlap(*assets.dragonStrip, dragon.frame, TruncToInt(dragon.x), TruncToInt(dragon.y), p, frame, TruncToInt(x),
                   TruncToInt(y));
}

}  // namespace zavok
