// gen-sound: makes the game's music and sound effects.
//   gen-sound <assets-src dir> <output dir>
// Reads sound/*.score (music, written as Ogg Vorbis), sound/*.sfx (effects,
// written as WAV) and sound/levels.txt (how loud each of them is). The same
// sources give the same bytes every run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "levels.h"
#include "music.h"
#include "sfx.h"

namespace {

// Fixed Ogg stream serial: a random one would change the file every run.
constexpr std::uint32_t kOggSerial = 0x5A41564Bu;

std::vector<std::string> FilesEndingIn(const std::filesystem::path& dir, const std::string& ext) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ext) out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-sound <assets-src dir> <output dir>\n");
        return 2;
    }
    const std::filesystem::path src = std::filesystem::path(argv[1]) / "sound";
    const std::string out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(src)) {
        std::fprintf(stderr, "no directory %s\n", src.string().c_str());
        return 1;
    }
    const std::vector<std::string> effects = FilesEndingIn(src, ".sfx");
    std::vector<std::string> names;
    for (const std::string& e : effects) names.push_back(std::filesystem::path(e).stem().string());
    const sound::Levels levels = sound::ReadLevels((src / "levels.txt").string(), names);
    bool ok = true;
    for (const std::string& score : FilesEndingIn(src, ".score")) {
        const sound::Song song = sound::RenderScore(score, levels);
        const std::string path = out + "/" + song.file;
        if (!sound::WriteOgg(path, song, kOggSerial)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    for (std::size_t i = 0; i < effects.size(); ++i)
        ok = sound::MakeEffect(effects[i], out, levels.EffectLufs(names[i])) && ok;
    return ok ? 0 : 1;
}
