// The mix, in one table (assets-src/sound/levels.txt): the loudness the music
// is mastered to, the ceiling its peaks stay under, and each effect's level
// relative to the music.
//
//   music -16 ceiling -2     integrated LUFS, then the ceiling in dBTP
//   explosion +3 gap 0.05    an effect (its .sfx name): its loudest 400 ms,
//                            in LU above (+) or below (-) the music; then,
//                            optionally, the shortest time in seconds from
//                            one start of it to the next that is heard
//                            ("gap whole": its whole length)
#pragma once
#include <map>
#include <string>
#include <vector>

namespace sound {

struct Levels {
    double musicLufs = -16.0;
    double ceilingDb = -2.0;
    std::map<std::string, double> effects;  // by the .sfx file's name without ".sfx"
    // The shortest gap between two starts of an effect that are heard, in
    // seconds; kWholeLength: the effect's own length. Effects not named
    // here may start again at any time.
    std::map<std::string, double> gaps;
    static constexpr double kWholeLength = -1.0;

    // The loudness an effect is made at (LUFS); exits with a message when
    // the table has no line for it.
    double EffectLufs(const std::string& name) const;
};

// Reads the table and checks that it names each effect in `effects` (names
// without ".sfx") and no other; exits with a message otherwise.
Levels ReadLevels(const std::string& path, const std::vector<std::string>& effects);

// The file that tells the game's sound player each effect's gap: one line
// "FILE MILLISECONDS" an effect, by the name of its sound file.
inline constexpr const char* kGapsFile = "sound_gaps.txt";

// A level in dB as a factor.
double FromDb(double db);

}  // namespace sound
