/*
 * Turns the text of a replay into a verdict. CheckRun tests size, syntax, rules, completeness and
 * length in that order, so the costly part, playing the game, comes last. Replay then steps a
 * fresh headless game through the script, leaving at the first frame whose hash differs, while
 * GameEnd notes the result when a level gives way to game over or the credits. The score and the
 * win come from that play, and the key is a digest of the seed and input gathered on the way.
 */
#include "app/scores/run_check.h"

#include <openssl/evp.h>

#include <array>
#include <optional>

#include "app/replay.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "shell/scores.h"

namespace zavok::scores {

const char* RefusalWord(Refusal r) {
    switch (r) {
        case Refusal::None: return "verified";
        case Refusal::TooLarge: return "too-large";
        case Refusal::Unreadable: return "unreadable";
        case Refusal::Truncated: return "truncated";
        case Refusal::OtherRules: return "other-rules";
        case Refusal::TooLong: return "too-long";
        case Refusal::OutOfStep: return "out-of-step";
        case Refusal::NoGameEnd: return "no-game-end";
        case Refusal::TooSlow: return "too-slow";
    }
    // Reached only by a value outside the enumerators.
    return "refused";
}

namespace {

RunVerdict Refuse(Refusal r, std::string why, std::int64_t frame = 0) {
    RunVerdict v;
    v.refusal = r;
    v.why = std::move(why);
    v.frame = frame;
    return v;
}

// Each byte gives two digits, the high half first: 0xA7 becomes "a7", so the 32 bytes of SHA-256
// make 64 digits.
std::string Sha256Hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 15];
    }
    return hex;
}

// The game of the run: the last one that ended (game over or credits) while
// the replay played, and whether one has begun since.
struct GameEnd {
    bool ended = false, begunSince = false;
    std::int32_t score = 0;
    bool won = false;
    std::int64_t frame = 0;

    // Wants the screen as it was before the step. Level, GameOver, Level leaves both flags set,
    // and Replay refuses that as unfinished; a second GameOver clears begunSince and puts the
    // later game's score in place of the first.
    void After(Screen before, const Game& game, std::int64_t f) {
        const Screen now = game.flow.screen;
        if (now == before) return;
        if (now == Screen::Level) begunSince = true;
        if (before == Screen::Level && (now == Screen::GameOver || now == Screen::Credits)) {
            ended = true;
            begunSince = false;
            score = game.run.score;
            // Credits reached with boss energy left end the game without winning it.
            won = now == Screen::Credits && game.boss.energy <= 0;
            frame = f;
        }
    }
};

// Plays the checked replay from start-up, as zavok-headless --verify does:
// the events of each frame applied before it, the frame stepped, the
// replay's hash for it compared after it.
RunVerdict Replay(const InputScript& script, const RunLimits& limits) {
    HeadlessPlatform platform;
    platform.recordDraws = false;
    GameOptions options;
    // A script that names no seed plays with 1, and its key is built with 1 as well.
    options.seed = script.seed.value_or(1);
    ScoreMemory best(script.best);  // covered by the state hash; never part of a score
    options.bestScores = &best;
    Game game(platform, options);
    if (!game.Startup(platform.Millis())) return Refuse(Refusal::Unreadable, "the game could not start");
    const auto deadline = std::chrono::steady_clock::now() + limits.maxTime;
    std::string canonical = "zavok run\nseed " + std::to_string(options.seed.value_or(1)) + "\n";
    InputState before{};
    GameEnd end;
    std::size_t next = 0;
    std::int64_t frame = 0;
    bool running = true;
    std::string error;
    while (running && frame < script.lastFrame) {
        ++frame;
        // The clock is read every 1024 frames only, so a play can overrun the deadline by up to
        // 1023 frames, and a shorter one is not timed at all.
        if ((frame & 1023) == 0 && std::chrono::steady_clock::now() > deadline)
            return Refuse(Refusal::TooSlow, "playing the run again took longer than " +
                                                std::to_string(limits.maxTime.count()) + " ms");
        // The index only moves forward, so an event placed after one with a later frame waits for
        // that one.
        while (next < script.events.size() && script.events[next].frame <= frame)
            ApplyEvent(script.events[next++], platform);
        const InputState in = platform.TakeInput();
        AppendInputEvents(frame, before, in, canonical);
        before = in;
        // Must be read before Step, which can change it; After needs the old value to see the
        // change.
        const Screen screen = game.flow.screen;
        running = game.Step(in);
        platform.TakeFrame();
        end.After(screen, game, frame);
        if (!HashMatches(script, frame, game, error)) return Refuse(Refusal::OutOfStep, error, frame);
    }
    // The game stopped running early: if it closed at frame 320 of 500, the verdict names frame
    // 320.
    if (frame < script.lastFrame)
        return Refuse(Refusal::OutOfStep,
                      "replay out of step at frame " + std::to_string(frame) +
                          ": the game ended there, but the replay goes on to frame " +
                          std::to_string(script.lastFrame),
                      frame);
    // A script with lastFrame 0 skips the loop and is refused here, since no game has ended.
    if (!end.ended || end.begunSince)
        return Refuse(Refusal::NoGameEnd, "the replay stops before its game has ended (game over or the credits)");
    RunVerdict v;
    v.seed = options.seed.value_or(1);
    v.score = end.score;
    v.won = end.won;
    v.frames = frame;
    v.key = Sha256Hex(canonical);
    return v;
}

}  // namespace

RunVerdict CheckRun(std::string_view text, const RunLimits& limits) {
    // Measured before parsing, so an oversized text costs no more than this comparison.
    if (text.size() > limits.maxBytes)
        return Refuse(Refusal::TooLarge, "the run is larger than " + std::to_string(limits.maxBytes) + " bytes");
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark some editors write
    InputScript script;
    std::string error;
    if (!ParseReplay(text, script, error)) return Refuse(Refusal::Unreadable, "replay " + error);
    // The header's rules of play and hash layout, as zavok-headless --verify
    // takes them: another version alone is no reason to refuse.
    if (!ReplayPlayable(script, error)) return Refuse(Refusal::OtherRules, error);
    if (!ReplayComplete(script, error)) return Refuse(Refusal::Truncated, error);
    // The length is known only once the text is parsed; this bounds the loop in Replay before it
    // begins.
    if (script.lastFrame > limits.maxFrames)
        return Refuse(Refusal::TooLong, "the run is " + std::to_string(script.lastFrame) + " frames long, more than " +
                                            std::to_string(limits.maxFrames));
    return Replay(script, limits);
}

}  // namespace zavok::scores
