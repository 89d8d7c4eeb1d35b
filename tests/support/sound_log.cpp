/*
 * Plays a recorded replay through a headless game and logs each frame's sounds with a little game
 * state. LogReplaySounds parses the file, moves into a temporary working directory and hands the
 * script to Play, which fills the log that Starts and Busiest then query. The working directory
 * belongs to the whole process, so nothing else in it should rely on relative paths meanwhile.
 */
#include "sound_log.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/headless/headless.h"
#include "app/replay.h"

namespace zavok::testing {

namespace {

bool Play(const InputScript& script, SoundLog& out, std::string& error) {
    HeadlessPlatform platform;
    platform.recordDraws = false;
    Game game(platform, GameOptions{0, script.seed.value_or(1)});
    if (!game.Startup(game.pf.Millis())) {
        error = "the game did not start";
        return false;
    }
    out.frames.clear();
    std::size_t next = 0, nextHash = 0;
    for (std::int64_t frame = 1; frame <= script.lastFrame; ++frame) {
        while (next < script.events.size() && script.events[next].frame <= frame) ApplyEvent(script.events[next++], platform);
        const bool goesOn = game.Step(game.pf.TakeInput());
        // Taken before TakeFrame closes the frame. No frame is taken after Startup, which is how
        // its sounds reach the first entry.
        FrameSounds f{platform.started, platform.stopped, platform.Playing(), game.boss.energy, game.dragon.weapon};
        out.frames.push_back(std::move(f));
        platform.TakeFrame();
        // Out of step, the sounds would be those of another game.
        while (nextHash < script.hashes.size() && script.hashes[nextHash].frame < frame) ++nextHash;
        if (nextHash < script.hashes.size() && script.hashes[nextHash].frame == frame &&
            script.hashes[nextHash].hash != game.StateHash(script.hashLayout)) {
            error = "replay out of step at frame " + std::to_string(frame);
            return false;
        }
        // Tested after the logging, so the frame that ends the game is still in the log, which may
        // then be shorter than lastFrame.
        if (!goesOn) break;
    }
    return true;
}

}  // namespace

std::size_t SoundLog::Starts(std::size_t first, std::size_t count) const {
    std::size_t n = 0;
    // The range is cut at the end of the log: with 10 frames, first 8 and count 5 add up entries 8
    // and 9 only.
    for (std::size_t i = first; i < first + count && i < frames.size(); ++i) n += frames[i].started.size();
    return n;
}

// Returns an index into frames. With starts of 0, 2, 1, 3 and count 2 the sums are 2, 3, 4, so the
// answer is 2. The earliest wins a tie, and a log shorter than count gives 0.
std::size_t SoundLog::Busiest(std::size_t count) const {
    std::size_t best = 0, bestStarts = 0;
    for (std::size_t first = 0; first + count <= frames.size(); ++first) {
        const std::size_t n = Starts(first, count);
        if (n > bestStarts) best = first, bestStarts = n;
    }
    return best;
}

bool LogReplaySounds(const std::string& replayPath, SoundLog& out, std::string& error) {
    std::ifstream in(replayPath, std::ios::binary);
    if (!in) {
        error = "cannot read " + replayPath;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    InputScript script;
    if (!ParseReplay(text, script, error)) return false;
    // The game over reads and writes the best score in the working folder,
    // and the state hash holds it: the game is played in a fresh one.
    std::error_code ec;
    const std::filesystem::path home = std::filesystem::current_path(ec);
    std::string dir = (std::filesystem::temp_directory_path(ec) / "zavok-sounds-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        error = "cannot make a folder to play in";
        return false;
    }
    std::filesystem::current_path(dir, ec);
    const bool ok = !ec && Play(script, out, error);
    // Back home first, so that the process does not stand in the directory being removed.
    std::filesystem::current_path(home, ec);
    std::filesystem::remove_all(dir, ec);
    return ok;
}

}  // namespace zavok::testing
