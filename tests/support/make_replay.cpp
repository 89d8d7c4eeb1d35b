// zavok-make-replay: plays a headless game with the scripted player and
// writes its input as a replay file, with a state hash every 300 frames.
//
//   zavok-make-replay --strategy win|lose|weave --seed N --out FILE [--max-frames N]
//
// The game runs in a fresh temporary directory, so that no best-score file
// from elsewhere changes the play and none is left behind.
#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "autoplayer.h"

namespace {

constexpr const char* kUsage =
    "usage: zavok-make-replay --strategy win|lose|weave --seed N --out FILE [--max-frames N]\n";

// Succeeds only when all of s is a number that fits T: "12x" parses as 12 but leaves the pointer
// at the x, so it fails, as do a leading space, a plus sign, or a minus sign for the unsigned
// seed.
template <typename T>
bool WholeNumber(std::string_view s, T& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zavok;
    bot::BotOptions botOptions;
    std::uint64_t seed = 1;
    std::int64_t maxFrames = 60000;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every option but --help takes a value, so one in last place fails here, even an unknown
        // one.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zavok-make-replay: %s wants a value\n%s", argv[i], kUsage);
            return 2;
        }
        // Stepping i here puts the option at argv[i - 1] and its value at argv[i], as the error
        // message below expects.
        const std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--strategy")
            ok = bot::ParseStrategy(std::string(value), botOptions.strategy);
        else if (arg == "--seed")
            ok = WholeNumber(value, seed);
        else if (arg == "--max-frames")
            ok = WholeNumber(value, maxFrames) && maxFrames > 0;
        else if (arg == "--out")
            out = std::string(value);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "zavok-make-replay: bad option %s %s\n%s", argv[i - 1], argv[i], kUsage);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "zavok-make-replay: --out is needed\n%s", kUsage);
        return 2;
    }

    namespace fs = std::filesystem;
    std::error_code ec;
    // Opened while the caller's working directory is still current, so a relative --out lands
    // there and not in the temporary directory. A bad path also fails before a game is played.
    const fs::path outPath = fs::absolute(out, ec);
    std::FILE* f = std::fopen(outPath.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "zavok-make-replay: cannot write '%s'\n", out.c_str());
        return 1;
    }
    // mkdtemp overwrites the XXXXXX in place, so the string must be writable; from then on it
    // holds the real name, which chdir and remove_all use.
    std::string dirTemplate = (fs::temp_directory_path() / "zavok-replay-XXXXXX").string();
    if (!mkdtemp(dirTemplate.data()) || chdir(dirTemplate.c_str()) != 0) {
        std::fprintf(stderr, "zavok-make-replay: cannot make a working directory\n");
        std::fclose(f);
        return 1;
    }

    bot::Autoplayer player(botOptions);
    std::string text;
    // Must come after the chdir, because the replay header takes its best score from the working
    // directory.
    const bot::RunSummary sum = bot::RecordReplay(player, seed, maxFrames, ZAVOK_VERSION, text);
    std::fputs(text.c_str(), f);
    // fclose flushes what is still buffered, so a full disk may show only here. The result is kept
    // until the directory is removed and the summary printed.
    const bool written = std::fclose(f) == 0;

    fs::remove_all(dirTemplate, ec);

    std::printf("frames %" PRId64 " screen %s score %d lives %d levelFrame %d bossEnergy %d hash %016" PRIx64
                " triple %d stream %d\n",
                sum.frames, ScreenName(sum.finalScreen), sum.score, sum.lives, sum.levelFrame, sum.bossEnergy, sum.hash,
                sum.tookTriple ? 1 : 0, sum.tookStream ? 1 : 0);
    // Exit code 1 stands for trouble with files or directories, 2 for a bad command line.
    if (!written) {
        std::fprintf(stderr, "zavok-make-replay: cannot write '%s'\n", out.c_str());
        return 1;
    }
    return 0;
}
