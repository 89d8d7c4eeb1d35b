// art-review: prints the colour figures that decide whether the pictures
// read in play: the mean on-screen colour of every sprite (drawn in the
// colours the game gives it), CIEDE2000 differences between the things that
// must not be confused, luminance contrast on the red boss sky, the stream's
// stacked sparks, the additive explosion on both skies and the title menu.
//
//   art-review <assets dir> [--check]
//
// With --check the exit status is 1 when a figure misses its target.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "review/on_screen.h"

namespace review {
namespace {

// A measured figure with its limit. atLeast chooses whether the limit is a floor or a ceiling, and
// a value exactly on it passes either way.
struct Target {
    std::string what;
    double value, bound;
    bool atLeast;
    bool Met() const { return atLeast ? value >= bound : value <= bound; }
};

// Filled through Expect while the report functions run and read by main afterwards, so the summary
// lists the targets in the order of those calls. A full run collects 33: 6 for the bullet, 1 for
// items, 10 for enemies, 1 for sparks, 11 for explosions and 4 for the menu.
std::vector<Target> targets;

void Expect(const std::string& what, double value, double bound, bool atLeast = true) {
    targets.push_back({what, value, bound, atLeast});
}

std::string Show(Rgb c) {
    char buf[96];
    const Lab l = ToLab(c);
    std::snprintf(buf, sizeof buf, "(%3.0f,%3.0f,%3.0f) L*%3.0f C*%3.0f h%4.0f", c.r, c.g, c.b, l.l, Chroma(l), Hue(l));
    return buf;
}

struct Named {
    std::string name;
    Rgb colour;
};

// The loops below use the frame number as the index into these names, so their order has to follow
// the frames in the strips.
const char* kFruit[8] = {"apple", "banana", "grapes", "berries", "lemon", "lime", "pear", "ice lolly"};
const char* kItem[3] = {"item triple", "item stream", "item 1UP"};
const char* kEnemy[8] = {"blue pod", "caterpillar", "robot head", "walker", "mine", "X-craft", "gun pod", "tank"};

// The shots' draw colour: red 255, green uniform 1..200, blue 50; items:
// red 255, green and blue uniform 1..254. Means of those.
constexpr Rgb kShotTint{255, 100.5, 50}, kItemTint{255, 127.5, 127.5}, kWhite{255, 255, 255};
constexpr Rgb kYellowTint{255, 255, 0}, kRedSky{255, 0, 0};

// Load fills this once, and the report functions take it as const. The three sky colours are
// worked out from the sky picture rather than read from a file.
struct Scene {
    Strip bullet, flame, spark, fruit, items, enemies, boss, explosion, dragon, wings;
    gen::Image sky, title, font;
    Rgb daySky, redSky, redClouds;
};

// Stops at the first failure and may leave the scene partly filled, so it must not be used after
// false.
bool Load(const std::string& dir, Scene& s) {
    s.bullet = LoadStrip(dir, "Bombgfx.png", 16, 16);
    s.flame = LoadStrip(dir, "flame.png", 16, 16);
    s.spark = LoadStrip(dir, "SparkGFX.png", 8, 8);
    s.fruit = LoadStrip(dir, "Fruit_Strip2.png", 32, 32);
    s.items = LoadStrip(dir, "items.png", 16, 16);
    s.enemies = LoadStrip(dir, "EnemyStrip01_wk3.png", 16, 16);
    s.boss = LoadStrip(dir, "ballMon.png", 32, 32);
    s.explosion = LoadStrip(dir, "Explosion.png", 32, 32);
    s.dragon = LoadStrip(dir, "DragonStrip.png", 24, 24);
    s.wings = LoadStrip(dir, "Wings_Red_Strip.png", 24, 24);
    for (const Strip* st : {&s.bullet, &s.flame, &s.spark, &s.fruit, &s.items, &s.enemies, &s.boss, &s.explosion,
                            &s.dragon, &s.wings})
        if (!st->ok) return false;
    if (!gen::ReadPng(dir + "/Sky7.png", s.sky) || !gen::ReadPng(dir + "/FinalTitle.png", s.title) ||
        !gen::ReadPng(dir + "/font8x16.png", s.font))
        return false;
    // These need s.sky, so they come after the pictures have been read.
    s.daySky = MeanSky(s.sky, kWhite);
    s.redSky = MeanSky(s.sky, kRedSky);
    s.redClouds = MeanSkyHighlights(s.sky, kRedSky);
    return true;
}

// The colours that the bullet's colour difference is judged against. EverythingElse starts from
// this list, so an entry added here also counts in the hue check. The bullet itself must stay out,
// or the nearest distance would be 0.
std::vector<Named> DangerNeighbours(const Scene& s) {
    std::vector<Named> out;
    out.push_back({"flame", MeanSolid(s.flame, 0, kShotTint)});
    out.push_back({"spark stack", StackSparks(s.spark, kShotTint).mean});
    for (int f = 0; f < 8; ++f) out.push_back({kFruit[f], MeanSolid(s.fruit, f, kWhite)});
    for (int f = 0; f < 3; ++f) out.push_back({kItem[f], MeanSolid(s.items, f, kItemTint)});
    out.push_back({"day sky", s.daySky});
    out.push_back({"red sky", s.redSky});
    return out;
}

// Every other thing that flies about, as the game colours it.
std::vector<Named> EverythingElse(const Scene& s) {
    std::vector<Named> out = DangerNeighbours(s);
    for (int f = 0; f < 8; ++f) out.push_back({kEnemy[f], MeanSolid(s.enemies, f, kWhite)});
    out.push_back({"boss", MeanSolid(s.boss, 0, kWhite)});
    out.push_back({"dragon", MeanSolid(s.dragon, 0, kWhite)});
    out.push_back({"wing", MeanSolid(s.wings, 0, kWhite)});
    return out;
}

// The smallest difference of hue angle between the bullet and anything else
// that has a hue at all (chroma 15 or more).
void BulletHue(const Scene& s, Rgb bullet) {
    const double h = Hue(ToLab(bullet));
    double nearest = 360.0;
    std::string name;
    for (const Named& n : EverythingElse(s)) {
        const Lab l = ToLab(n.colour);
        // Near grey, the hue angle swings on tiny colour changes and says nothing about how a
        // thing looks.
        if (Chroma(l) < 15.0) continue;
        double d = std::fabs(Hue(l) - h);
        // Hue is a circle: 350 and 10 degrees differ by 340 on paper but by 20 the short way
        // round.
        d = std::min(d, 360.0 - d);
        if (d < nearest) nearest = d, name = n.name;
    }
    std::printf("  hue %.0f; the nearest hue of anything else: %s, %.0f degrees away\n", h, name.c_str(), nearest);
    // If nothing had enough chroma, the distance would still be 360, which meets the target, and
    // the name would be empty.
    Expect("bullet hue apart from everything else (degrees, nearest " + name + ")", nearest, 45);
}

// Measures the bullet as a whole and as core and rim separately, since a light part and a dark
// part can average to a colour that hides how well either one stands out. The target for colour
// difference uses the whole, and those for contrast use the part expected to carry it on a given
// background.
void Bullets(const Scene& s) {
    const Rgb mean = MeanSolid(s.bullet, 0, kWhite), core = MeanSolid(s.bullet, 0, kWhite, Part::Core),
              rim = MeanSolid(s.bullet, 0, kWhite, Part::Rim);
    std::printf("\nenemy bullet   %s\n  core         %s\n  rim          %s\n", Show(mean).c_str(), Show(core).c_str(),
                Show(rim).c_str());
    // Starts above any real colour difference, so the first neighbour replaces it. The name of the
    // closest one goes into the target's text, which shows what to change on a miss.
    double worst = 1e9;
    std::string worstName;
    for (const Named& n : DangerNeighbours(s)) {
        const double d = DeltaE(mean, n.colour);
        std::printf("  dE to %-12s %5.1f   %s\n", n.name.c_str(), d, Show(n.colour).c_str());
        if (d < worst) worst = d, worstName = n.name;
    }
    Expect("bullet dE to the nearest of flames, fruit, items, skies (" + worstName + ")", worst, 40);
    const double lumRed = Luminance(s.redSky), lumClouds = Luminance(s.redClouds);
    const double whole = ContrastRatio(Luminance(mean), lumRed);
    const double coreRed = ContrastRatio(Luminance(core), lumRed);
    const double rimClouds = ContrastRatio(Luminance(rim), lumClouds);
    const double rimDay = ContrastRatio(Luminance(rim), Luminance(s.daySky));
    // The contrast of the whole bullet on the red clouds is printed for information; no target
    // depends on it.
    std::printf("  contrast: whole on red sky %.2f, whole on red clouds %.2f, core on red sky %.2f,\n"
                "            rim on red clouds %.2f, rim on day sky %.2f\n",
                whole, ContrastRatio(Luminance(mean), lumClouds), coreRed, rimClouds, rimDay);
    Expect("bullet contrast on the red sky", whole, 3);
    Expect("bullet core contrast on the red sky", coreRed, 3);
    Expect("bullet rim contrast on the red clouds", rimClouds, 3);
    Expect("bullet rim contrast on the day sky", rimDay, 3);
    BulletHue(s, mean);
}

// Finds the fruit or flame closest in colour to each item. The items are measured with the mean of
// their random draw colours, so a single item in play can lie nearer or farther than the figure
// printed.
void Items(const Scene& s) {
    std::printf("\nitems (mean draw colour (255, 127, 127))\n");
    double worst = 1e9;
    for (int i = 0; i < 3; ++i) {
        const Rgb c = MeanSolid(s.items, i, kItemTint);
        double near = 1e9;
        std::string nearName = "flame";
        const double flame = DeltaE(c, MeanSolid(s.flame, 0, kShotTint));
        // The flame is the first candidate, so its name stands unless a fruit is strictly closer.
        near = flame;
        for (int f = 0; f < 8; ++f) {
            const double d = DeltaE(c, MeanSolid(s.fruit, f, kWhite));
            if (d < near) near = d, nearName = kFruit[f];
        }
        std::printf("  %-12s %s  dE to flame %5.1f, nearest fruit or flame %5.1f (%s)\n", kItem[i], Show(c).c_str(),
                    flame, near, nearName.c_str());
        // The first two entries, triple and stream, decide the target. The 1UP is printed but not
        // judged.
        if (i < 2) worst = std::min(worst, near);
    }
    Expect("weapon items dE to the nearest fruit or flame", worst, 20);
}

// Compares the enemies with the mean colour of the day sky, which is what the targets use. The
// bands show whether an enemy comes close to one part of the sky even though it differs from the
// mean; that figure is printed without a target.
void Enemies(const Scene& s) {
    std::printf("\nenemies against the day sky %s (worst of five 43-row bands)\n", Show(s.daySky).c_str());
    for (int f = 0; f < 8; ++f) {
        const bool straight = f == 1 || f == 7;  // kinds 10 and 11 are drawn yellow-tinted
        // Frames 1 and 7 get a second pass with the yellow tint, which makes ten targets out of
        // eight frames.
        for (int pass = 0; pass < (straight ? 2 : 1); ++pass) {
            const Rgb tint = pass ? kYellowTint : kWhite;
            const Rgb c = MeanSolid(s.enemies, f, tint);
            const double d = DeltaE(c, s.daySky);
            double band = 1e9;
            // The bands start at rows 0, 43, 86, 129 and 172, and the smallest difference is kept.
            for (int b = 0; b < 5; ++b) band = std::min(band, DeltaE(c, MeanSky(s.sky, kWhite, b * 43, b * 43 + 43)));
            std::printf("  %d %-12s%s %s  dE %5.1f  band %5.1f\n", f, kEnemy[f], pass ? " (yellow)" : "         ",
                        Show(c).c_str(), d, band);
            Expect(std::string("enemy ") + kEnemy[f] + (pass ? " (yellow) " : " ") + "dE to the day sky", d, 40);
        }
    }
    const Rgb boss = MeanSolid(s.boss, 0, kWhite);
    // The boss is held against the red sky, and no target is set for it.
    std::printf("  boss         %s  dE to the red sky %5.1f\n", Show(boss).c_str(), DeltaE(boss, s.redSky));
}

void Sparks(const Scene& s) {
    const SparkStack st = StackSparks(s.spark, kShotTint);
    std::printf("\nten stacked sparks %s  near-black share %.0f%%  dE to the flame %.1f\n", Show(st.mean).c_str(),
                100.0 * st.darkShare, DeltaE(st.mean, MeanSolid(s.flame, 0, kShotTint)));
    // The share is a fraction, scaled here to match a limit in per cent. Passing false makes the
    // 10 a ceiling.
    Expect("near-black share of ten stacked sparks (%)", 100.0 * st.darkShare, 10, false);
}

// Puts the ten frames through AddExplosion twice, once with the white sky tint and once with the
// red, since added light comes out differently on each background. Frames 0 and 5 to 8 are printed
// without a colour target of their own, though their smoke still counts towards the worst share.
void Explosions(const Scene& s) {
    std::printf("\nexplosion, added onto the sky behind it (mean over 72 places)\n");
    std::printf("  frame  file colour            day: on screen        dE   contrast | red: on screen         dE   contrast | smoke\n");
    double grey = 0;
    for (int f = 0; f < 10; ++f) {
        const Burst d = AddExplosion(s.explosion, f, s.sky, kWhite), r = AddExplosion(s.explosion, f, s.sky, kRedSky);
        auto rgb = [](Rgb c) {
            char b[32];
            std::snprintf(b, sizeof b, "(%3.0f,%3.0f,%3.0f)", c.r, c.g, c.b);
            return std::string(b);
        };
        // Dividing by 72 turns the pixel total into a count for one place. The number is also
        // written in the heading above, so the two have to change together.
        std::printf("  %d      %s %5d px   %s %5.1f %5.2f     | %s %5.1f %5.2f     | %3.0f%%\n", f, rgb(d.file).c_str(),
                    d.pixels / 72, rgb(d.onScreen).c_str(), d.deltaE, d.contrast, rgb(r.onScreen).c_str(), r.deltaE,
                    r.contrast, 100.0 * d.greyShare);
        // Taken from the day sky's result alone; the red one is not consulted.
        grey = std::max(grey, d.greyShare);
        // Frames 1 to 4 have to stand out from both skies, with a higher floor on the red one.
        if (f >= 1 && f <= 4) {
            Expect("explosion frame " + std::to_string(f) + " dE on the day sky", d.deltaE, 30);
            Expect("explosion frame " + std::to_string(f) + " dE on the red sky", r.deltaE, 40);
        }
        // The last frame is held to a ceiling instead: a small difference means that the burst
        // does not vanish abruptly.
        if (f == 9) {
            Expect("explosion frame 9 dE on the day sky (fades away)", d.deltaE, 15, false);
            Expect("explosion frame 9 dE on the red sky (fades away)", r.deltaE, 15, false);
        }
    }
    Expect("explosion grey smoke share, worst frame (%)", 100.0 * grey, 5, false);
}

void Menu(const Scene& s) {
    std::printf("\ntitle menu (text (255,150,50), bar (255,100,50) at 0.5, scanlines 0.2)\n");
    // The third argument is the highlighted entry and the fourth the one measured, with 0 for PLAY
    // and 1 for OPTIONS. Equal numbers therefore give text on its bar, and different ones text on
    // the bare picture.
    const double playBar = MenuContrast(s.title, s.font, 0, 0), optionsSky = MenuContrast(s.title, s.font, 0, 1);
    const double optionsBar = MenuContrast(s.title, s.font, 1, 1), playSky = MenuContrast(s.title, s.font, 1, 0);
    std::printf("  PLAY highlighted: PLAY on its bar %.2f, OPTIONS on the picture %.2f\n", playBar, optionsSky);
    std::printf("  OPTIONS highlighted: OPTIONS on its bar %.2f, PLAY on the picture %.2f\n", optionsBar, playSky);
    Expect("menu: PLAY on its bar", playBar, 3);
    Expect("menu: OPTIONS on the picture", optionsSky, 3);
    Expect("menu: OPTIONS on its bar", optionsBar, 3);
    Expect("menu: PLAY on the picture", playSky, 3);
}

}  // namespace
}  // namespace review

int main(int argc, char** argv) {
    using namespace review;
    // The count is tested first, so argv[2] is not read unless it is there. A third argument other
    // than --check leads to the usage text.
    const bool check = argc == 3 && std::strcmp(argv[2], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: art-review <assets dir> [--check]\n");
        return 2;
    }
    Scene s;
    if (!Load(argv[1], s)) {
        std::fprintf(stderr, "art-review: cannot read the pictures in %s\n", argv[1]);
        // Status 2 means that nothing was measured, which keeps it apart from the 1 for missed
        // targets.
        return 2;
    }
    std::printf("mean on-screen colours (r,g,b) with CIELCh; dE is CIEDE2000\n");
    std::printf("day sky %s\nred sky %s\nred clouds %s\n", Show(s.daySky).c_str(), Show(s.redSky).c_str(),
                Show(s.redClouds).c_str());
    // These calls fill targets, so they have to come before the summary loop.
    Bullets(s);
    Items(s);
    Enemies(s);
    Sparks(s);
    Explosions(s);
    Menu(s);
    int missed = 0;
    std::printf("\ntargets\n");
    for (const Target& t : targets) {
        std::printf("  %-4s %-70s %6.2f %s %g\n", t.Met() ? "ok" : "MISS", t.what.c_str(), t.value, t.atLeast ? ">=" : "<=",
                    t.bound);
        missed += !t.Met();
    }
    std::printf("%d of %zu targets met\n", static_cast<int>(targets.size()) - missed, targets.size());
    // Without --check the status is 0 even when targets were missed; they still show as MISS
    // above.
    return check && missed ? 1 : 0;
}
