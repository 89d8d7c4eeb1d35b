// libFuzzer target: the best-score file, through the game's real file code
// in a scratch folder of its own (in /dev/shm when there is one, so that the
// syncs cost little).
//
// The whole input is the file. The score of the game that ends is taken
// from the input's last four bytes when it has eight or more, else 0.
// Checked:
//   - the file reads as the little-endian value of its first four bytes, the
//     missing high-order bytes of a short file being zero;
//   - settling the best score at GAME OVER writes exactly 4 bytes, and only
//     for a strictly greater score, leaving the file as it was otherwise; the
//     best score shown is then the greater of the two, read back from the
//     file; nothing but the file and its lock file is left in the folder.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "shell/scores.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "best score: %s\n", what);
    std::abort();
}

// The scratch folder, made once and removed when the process ends.
const std::string& Folder() {
    static const std::string folder = [] {
        struct stat st {};
        const bool shm = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0;
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(shm ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp")) + "/zavok-fuzz-score-XXXXXX";
        if (!mkdtemp(t.data())) Broken("cannot make a scratch folder");
        static std::string removeAtExit;
        removeAtExit = t;
        std::atexit([] {
            for (const char* name : {"/Scores.dat", "/Scores.dat.lock"}) unlink((removeAtExit + name).c_str());
            rmdir(removeAtExit.c_str());
        });
        return t;
    }();
    return folder;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Anything in the folder but the file and its lock file.
bool SomethingElseLeft() {
    DIR* d = opendir(Folder().c_str());
    if (!d) Broken("the scratch folder is gone");
    bool other = false;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        other = other || (n != "." && n != ".." && n != "Scores.dat" && n != "Scores.dat.lock");
    }
    closedir(d);
    return other;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    const std::int32_t stored = zavok::ParseBestScore(bytes);

    std::uint32_t want = 0;
    for (std::size_t i = 0; i < 4; ++i) want |= static_cast<std::uint32_t>(i < size ? data[i] : 0) << (8 * i);
    if (static_cast<std::uint32_t>(stored) != want) Broken("the value is not the little-endian first four bytes");

    const std::string path = Folder() + "/Scores.dat";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!f) Broken("cannot write the scratch file");
    }
    zavok::ScoreFile file(Folder());
    zavok::HeadlessPlatform pf;
    zavok::Game g(pf, zavok::GameOptions{0, 1, &file});
    if (g.ReadBestScore() != stored) Broken("the game reads the file otherwise");

    std::uint32_t score = 0;
    if (size >= 8)
        for (std::size_t i = 0; i < 4; ++i) score |= static_cast<std::uint32_t>(data[size - 4 + i]) << (8 * i);
    g.run.score = static_cast<std::int32_t>(score);
    g.SettleBestScore();
    const bool record = g.run.score > stored;
    const std::vector<std::uint8_t> after = FileBytes(path);
    const std::vector<std::uint8_t> recordBytes = {static_cast<std::uint8_t>(score), static_cast<std::uint8_t>(score >> 8),
                                                   static_cast<std::uint8_t>(score >> 16),
                                                   static_cast<std::uint8_t>(score >> 24)};
    if (record && after != recordBytes) Broken("a record that is not exactly the score's 4 bytes");
    if (!record && after != input) Broken("the file changed without a record");
    if (g.run.bestScore != (record ? g.run.score : stored)) Broken("the best score shown is not the greater one");
    if (SomethingElseLeft()) Broken("something was left beside the file");
    return 0;
}
