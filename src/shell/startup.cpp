/*
 * Brings the game up once, then advances it one frame per call. Startup has to succeed before the
 * first Step, since it fills the asset members that the screen routines draw and play from, opens
 * the display and enters the title. Step hands one input snapshot to the current screen's routine,
 * which may change flow.screen through Enter, and its result tells the caller whether to go on.
 */
#include <cstdio>

#include "platform/embedded.h"
#include "shell/game.h"

namespace zavok {

// Every picture and sound of the game, loaded in this order at start-up.
const AssetEntry kAssetTable[25] = {
    {"inGame1.ogg", &Assets::inGameMusic, true},
    {"intro.ogg", &Assets::introMusic, true},
    {"bubles.wav", &Assets::bubbles},
    {"Fruit_snd3.wav", &Assets::fruitSnd},
    {"warp01.wav", &Assets::warp},
    {"Dragon_fire3.wav", &Assets::dragonFire},
    {"bosshit_snd.wav", &Assets::bossHit},
    {"Dragon_hit.wav", &Assets::dragonHitSnd},
    {"Explo_Snd4.wav", &Assets::exploSnd},
    {"ItemSound.wav", &Assets::itemSnd},
    {"ballMon.png", nullptr, false, &Assets::ballMon, 32, 32, 4},
    {"FinalTitle.png", nullptr, false, &Assets::finalTitle},
    {"SparkGFX.png", nullptr, false, &Assets::spark},
    {"flame.png", nullptr, false, &Assets::flame},
    {"DragonStrip.png", nullptr, false, &Assets::dragonStrip, 24, 24, 2},
    {"Wings_Red_Strip.png", nullptr, false, &Assets::wings, 24, 24, 4},
    {"Sky7.png", nullptr, false, &Assets::sky},
    {"RockLayer4.png", nullptr, false, &Assets::rocks},
    {"SkyClouds.png", nullptr, false, &Assets::skyClouds},
    {"EnemyStrip01_wk3.png", nullptr, false, &Assets::enemyStrip, 16, 16, 8},
    {"Explosion.png", nullptr, false, &Assets::explosion, 32, 32, 10, true, true},
    {"Bombgfx.png", nullptr, false, &Assets::bomb},
    {"items.png", nullptr, false, &Assets::items, 16, 16, 3},
    {"Fruit_Strip2.png", nullptr, false, &Assets::fruit, 32, 32, 8},
    {"funny_fonts3.png", nullptr, false, &Assets::font, 32, 32, 60},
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

// The level list must not be empty, because front() is taken from it at once.
Game::Game(Platform& platform, GameOptions opts) : pf(platform), options(opts), levels(GameLevels()) {
    world.level = levels.front();
}

bool Game::Startup(std::uint32_t clockMs) {
    InputState now;
    now.ms = clockMs;
    input.Take(now);
    // The platform's modules are up and the renderer chosen by the backend;
    // the caption goes on before anything is shown.
    pf.SetCaption("ZAVOK");
    // All names are registered before the first load, as the loads below pass a name and no bytes.
    for (const AssetEntry& e : kAssetTable) pf.RegisterEmbedded(e.name, FindBlob(e.name));

    // A given seed counts even when it is 0; otherwise the clock taken above seeds the generator.
    rng.Seed(options.seed ? *options.seed : input.Millis());

    for (const AssetEntry& e : kAssetTable) {
        if (e.sound) assets.*e.sound = pf.LoadSound(e.name, e.looping);
        if (e.picture)
            assets.*e.picture = pf.LoadPicture(e.name, e.cellW, e.cellH, 0, e.frames, e.masking, e.filtering);
    }
    lists.explosionClock = static_cast<std::int32_t>(input.Millis());
    // An empty blob fails any entry, a null picture fails too. The first such entry in table order
    // is reported, before a display is opened.
    for (const AssetEntry& e : kAssetTable)
        if (FindBlob(e.name).empty() || (e.picture && !(assets.*e.picture))) {
            std::fprintf(stderr, "zavok: the embedded file %s is missing or damaged\n", e.name);
            return false;
        }

    pf.HideCursor();
    if (!pf.OpenDisplay(320, 240, options.displayDepth)) return false;

    Enter(Screen::Title);
    // Enter marks the frame as left, but no frame is running yet.
    flow.frameLeft = false;
    return true;
}

bool Game::Step(const InputState& frameInput) {
    if (flow.screen == Screen::Exit) return false;
    input.Take(frameInput);
    if (input.QuitRequested()) {
        // The window's close button: end the program from any screen.
        Enter(Screen::Exit);
        return false;
    }
    flow.frameLeft = false;
    // The screen is chosen once per call: when a routine enters another screen, that one draws its
    // first frame in the next Step.
    switch (flow.screen) {
        case Screen::Title: TitleFrame(); break;
        case Screen::Options: OptionsFrame(); break;
        case Screen::Intro: IntroFrame(); break;
        case Screen::Level: LevelFrame(); break;
        case Screen::GameOver: GameOverFrame(); break;
        case Screen::Credits: CreditsFrame(); break;
        case Screen::Exit: break;
    }
    // Runs after the routine has returned, also when it left its frame early by entering another
    // screen.
    world.CollectRemoved();
    // Back on the title ends the loop with this very call.
    return flow.screen != Screen::Exit;
}

}  // namespace zavok
