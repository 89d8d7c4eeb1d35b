// Sound effects from sfxr-style parameter files (assets-src/sound/*.sfx).
#pragma once
#include <string>

namespace sound {

// What an effect became: its file's name and how long it lasts.
struct MadeEffect {
    std::string file;
    double seconds = 0.0;
};

// Renders one effect description at the loudness given (its loudest 400 ms,
// in LUFS) and writes the WAV it names into outDir. Returns false (after a
// message on stderr) if the file cannot be written.
bool MakeEffect(const std::string& sfxPath, const std::string& outDir, double lufs, MadeEffect& made);

}  // namespace sound
