/*
 * Parses the levels table into a Levels and stops at the first line that breaks the format or
 * names an unknown effect. ReadLevels ends by looking up each expected effect through EffectLufs,
 * so later lookups of those names succeed. Effect levels stay relative to the music until
 * EffectLufs adds the two.
 */
#include "levels.h"

#include <cmath>

#include "text.h"

namespace sound {

// Amplitude, not power: 20 dB is a factor of 10, and -6 dB about 0.5.
double FromDb(double db) { return std::pow(10.0, db / 20.0); }

double Levels::EffectLufs(const std::string& name) const {
    const auto it = effects.find(name);
    if (it == effects.end()) Fail(name + ".sfx", 0, "the levels table has no line for this effect");
    // Music at -16 with an effect at +3 gives -13 LUFS.
    return musicLufs + it->second;
}

Levels ReadLevels(const std::string& path, const std::vector<std::string>& effects) {
    std::vector<Line> lines;
    if (!ReadLines(path, lines)) Fail(path, 0, "cannot read");
    Levels out;
    bool music = false;
    for (const Line& l : lines) {
        if (l.words.size() < 2) Fail(path, l.number, "a name and a level");
        const double level = ToNumber(path, l, l.words[1]);
        if (l.words[0] == "music") {
            if (l.words.size() != 4 || l.words[2] != "ceiling") Fail(path, l.number, "music LUFS ceiling DBTP");
            out.musicLufs = level;
            out.ceilingDb = ToNumber(path, l, l.words[3]);
            music = true;
            continue;
        }
        const bool gap = l.words.size() == 4 && l.words[2] == "gap";
        if (l.words.size() != 2 && !gap) Fail(path, l.number, "an effect and its level, then perhaps gap SECONDS or gap whole");
        bool known = false;
        for (const std::string& e : effects) known = known || e == l.words[0];
        if (!known) Fail(path, l.number, "no effect " + l.words[0] + ".sfx");
        // emplace leaves an existing entry alone and returns false, which exposes the repeat.
        if (!out.effects.emplace(l.words[0], level).second) Fail(path, l.number, l.words[0] + " twice");
        if (!gap) continue;
        const double seconds = l.words[3] == "whole" ? Levels::kWholeLength : ToNumber(path, l, l.words[3]);
        // kWholeLength is -1, so it has to bypass the range check.
        if (seconds != Levels::kWholeLength && (seconds < 0.0 || seconds > 10.0))
            Fail(path, l.number, "a gap from 0 to 10 seconds");
        out.gaps.emplace(l.words[0], seconds);
    }
    if (!music) Fail(path, 0, "no music line");
    // Called only for its exit: the loop above cannot notice an effect without a line.
    for (const std::string& e : effects) out.EffectLufs(e);
    return out;
}

}  // namespace sound
