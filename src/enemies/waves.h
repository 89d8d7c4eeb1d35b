// The level's timetable: waves of enemies and the items among them, and the
// rows they make, one for each thing created in a frame.
#pragma once
#include <cstdint>
#include <vector>

#include "enemies/path.h"

namespace zavok {

enum class Spawn : std::uint8_t { Path, Straight, Item };

// One thing made in one frame. A path enemy uses the path, a straight enemy
// x, y and speed, an item x (its height is drawn on the spot).
struct SpawnRow {
    std::int32_t frame = 0;
    Spawn creator = Spawn::Path;
    std::uint8_t kind = 0;  // enemy kind, or item kind
    Path path;
    float x = 0, y = 0, speed = 0;
    int picture = 0;  // frame of the enemy strip
};

// The same thing made at several frames.
struct Wave {
    SpawnRow each;                      // what each frame of the wave makes (its frame aside)
    std::vector<std::int32_t> frames;
    float xStep = 0;                    // each later one starts this much further right
    std::int32_t otherFrame = 0;        // the frame whose path takes `otherCtrl1` (0: none)
    Point otherCtrl1;
};

Wave PathWave(std::uint8_t kind, const Path& path, int picture, std::vector<std::int32_t> frames);
// Each later one starts `xStep` further right.
Wave StraightWave(std::uint8_t kind, float x, float y, float speed, int picture, std::vector<std::int32_t> frames,
                  float xStep = 0);
Wave ItemAt(std::int32_t frame, float x, std::uint8_t kind);
// The wave, but the path of the one made in `frame` leans toward `ctrl1` first.
Wave OtherCtrl1At(Wave w, std::int32_t frame, Point ctrl1);

// Frames first, first + step, ... up to last, but those in `except`.
std::vector<std::int32_t> Every(std::int32_t first, std::int32_t last, std::int32_t step,
                                std::vector<std::int32_t> except = {});

// The rows of all waves in the order of their frames. Rows that share a
// frame keep the order of their waves, which is also the order in which
// their enemies are updated and drawn afterwards.
std::vector<SpawnRow> Expand(const std::vector<Wave>& waves);

}  // namespace zavok
