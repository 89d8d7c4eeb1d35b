// What the game puts on the screen, worked out from the asset files: mean
// colours of sprites under the draw colours the game uses, the skies behind
// them, the stream's stacked sparks, the additive explosion and the title
// menu. Blending follows the game: alpha blending of opaque sprites, colour
// multiplied per channel, additive explosions clamped at 255.
#pragma once
#include <string>
#include <vector>

#include "common/gen.h"
#include "review/colour.h"

namespace review {

struct Strip {
    gen::Image img;
    int cellW = 0, cellH = 0, frames = 0;
    bool ok = false;
};
Strip LoadStrip(const std::string& dir, const std::string& name, int cellW, int cellH);

// Which solid pixels of a frame to average.
enum class Part { All, Rim, Core };
// Mean colour of the solid pixels (alpha >= 128) of a frame, multiplied by a
// draw colour. Rim: solid pixels next to a clear one (or the cell's edge);
// core: solid pixels two or more steps inside the rim.
Rgb MeanSolid(const Strip& s, int frame, Rgb tint, Part part = Part::All);

// The sky behind the play: rows 0..215 of the sky picture (above the rock
// band), multiplied by the sky's tint.
Rgb MeanSky(const gen::Image& sky, Rgb tint, int y0 = 0, int y1 = 216);
// The lightest tenth of those pixels (the clouds), under the tint.
Rgb MeanSkyHighlights(const gen::Image& sky, Rgb tint);

// Ten sparks drawn at one point, each turned about its top-left corner by
// its own angle, as the stream weapon leaves them a few frames after firing.
struct SparkStack {
    Rgb mean;
    double darkShare = 0;  // covered pixels whose luminance is under 0.02
};
SparkStack StackSparks(const Strip& spark, Rgb tint);

// One explosion frame added onto the sky at many places of the play area.
struct Burst {
    Rgb file;         // mean colour of the frame's drawn pixels in the file
    Rgb onScreen;     // mean result on screen over those pixels
    Rgb behind;       // mean sky under them
    double deltaE = 0, contrast = 0;
    double greyShare = 0;  // drawn pixels that are grey-brown smoke in the file
    int pixels = 0;
};
Burst AddExplosion(const Strip& explosion, int frame, const gen::Image& sky, Rgb tint);

// The title screen's menu as drawn: the picture, the highlight bar (alpha
// 0.5, (255, 100, 50)) on the highlighted entry, the entries' text in
// (255, 150, 50), then the scanlines at 0.2. Contrast of an entry's letters
// against the ground around them.
double MenuContrast(const gen::Image& title, const gen::Image& font, int highlighted, int entry);

}  // namespace review
