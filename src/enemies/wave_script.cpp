// The level's timetable: which enemies and items come in which frame.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/play.h"

namespace zavok {

// An excluded frame still takes up its step: 10 to 50 by 10 without 30 gives 10, 20, 40, 50. The
// step must be positive for the loop to reach `last`.
std::vector<std::int32_t> Every(std::int32_t first, std::int32_t last, std::int32_t step,
                                std::vector<std::int32_t> except) {
    std::vector<std::int32_t> frames;
    for (std::int32_t f = first; f <= last; f += step)
        if (std::find(except.begin(), except.end(), f) == except.end()) frames.push_back(f);
    return frames;
}

// The creator stays at its default, Spawn::Path; x and y stay 0 because the path decides the
// position.
Wave PathWave(std::uint8_t kind, const Path& path, int picture, std::vector<std::int32_t> frames) {
    Wave w;
    w.each.kind = kind;
    w.each.path = path;
    w.each.picture = picture;
    w.frames = std::move(frames);
    return w;
}

Wave StraightWave(std::uint8_t kind, float x, float y, float speed, int picture, std::vector<std::int32_t> frames,
                  float xStep) {
    Wave w;
    w.each.creator = Spawn::Straight;
    w.each.kind = kind;
    w.each.x = x;
    w.each.y = y;
    w.each.speed = speed;
    w.each.picture = picture;
    w.frames = std::move(frames);
    w.xStep = xStep;
    return w;
}

// No y is set: WaveScript draws the height, 20 to 190, when the item is made.
Wave ItemAt(std::int32_t frame, float x, std::uint8_t kind) {
    Wave w;
    w.each.creator = Spawn::Item;
    w.each.kind = kind;
    w.each.x = x;
    w.frames = {frame};
    return w;
}

Wave OtherCtrl1At(Wave w, std::int32_t frame, Point ctrl1) {
    w.otherFrame = frame;
    w.otherCtrl1 = ctrl1;
    return w;
}

std::vector<SpawnRow> Expand(const std::vector<Wave>& waves) {
    std::vector<SpawnRow> rows;
    for (const Wave& w : waves)
        for (std::size_t i = 0; i < w.frames.size(); ++i) {
            SpawnRow r = w.each;
            r.frame = w.frames[i];
            // Counts places in the wave, not frames: from x 320 with an xStep of 20, the third one
            // starts at 360.
            r.x += w.xStep * static_cast<float>(i);
            if (r.frame == w.otherFrame) r.path.ctrl1 = w.otherCtrl1;
            rows.push_back(r);
        }
    // WaveScript's binary search relies on this order.
    std::stable_sort(rows.begin(), rows.end(), [](const SpawnRow& a, const SpawnRow& b) { return a.frame < b.frame; });
    return rows;
}

void WaveScript(LevelContext& g) {
    // The clock moves before the lookup, so a new game's first frame is 1 and a row for frame 0
    // would never be made.
    g.run.levelFrame += 1;
    const std::vector<SpawnRow>& rows = g.Level().timetable;
    // No position in the timetable is kept between frames: levelFrame alone finds the rows, so a
    // copied world carries on correctly.
    auto r = std::lower_bound(rows.begin(), rows.end(), g.run.levelFrame,
                              [](const SpawnRow& row, std::int32_t frame) { return row.frame < frame; });
    for (; r != rows.end() && r->frame == g.run.levelFrame; ++r) {
        switch (r->creator) {
            case Spawn::Path: TEnemy::CreateOnPath(g, 0.0f, 0.0f, r->kind, r->path, r->picture); break;
            case Spawn::Straight: TEnemy::CreateStraight(g, r->x, r->y, r->kind, r->speed, r->picture); break;
            // Only items draw a random number here, so adding or moving one shifts the later draws
            // of the shared generator.
            case Spawn::Item: TItem::Create(g, r->x, static_cast<float>(g.rng.Int(20, 190)), r->kind); break;
        }
    }
}

}  // namespace zavok
