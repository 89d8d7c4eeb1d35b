// gen-sound: makes the game's music and sound effects.
//   gen-sound <assets-src dir> <output dir>
// Reads sound/*.score (music, written as Ogg Vorbis), sound/*.sfx (effects,
// written as WAV) and sound/levels.txt (how loud each of them is). The same
// sources give the same bytes every run.
#include <algorithm>
#include <cmath>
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

// The shortest gap between two heard starts of each effect that has one,
// in whole milliseconds, by its sound file's name (sorted, so that the file
// is the same every run).
bool WriteGaps(const std::string& path, const sound::Levels& levels, const std::vector<std::string>& names,
               const std::vector<sound::MadeEffect>& made) {
    std::vector<std::pair<std::string, long>> lines;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto gap = levels.gaps.find(names[i]);
        if (gap == levels.gaps.end()) continue;
        const double seconds = gap->second == sound::Levels::kWholeLength ? made[i].seconds : gap->second;
        lines.emplace_back(made[i].file, std::lround(seconds * 1000.0));
    }
    std::sort(lines.begin(), lines.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(f, "# Made by gen-sound from sound/levels.txt: the shortest time in milliseconds\n"
                    "# from one heard start of an effect to the next.\n");
    for (const auto& [file, ms] : lines) std::fprintf(f, "%s %ld\n", file.c_str(), ms);
    const bool ok = std::fclose(f) == 0;
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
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
    std::vector<sound::MadeEffect> made(effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i)
        ok = sound::MakeEffect(effects[i], out, levels.EffectLufs(names[i]), made[i]) && ok;
    ok = WriteGaps(out + "/" + sound::kGapsFile, levels, names, made) && ok;
    return ok ? 0 : 1;
}
