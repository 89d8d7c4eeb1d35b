// Checking a run sent to the score table: the replay is played again from
// the program's start with the game's own code, and only what that play
// reaches is believed. Nothing of the header but the seed (which is part of
// the input) and the best score the game started with (which the state hash
// covers, and which never changes a score) is used.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zavok::scores {

struct RunLimits {
    std::size_t maxBytes = std::size_t{4} << 20;       // the replay's text
    std::int64_t maxFrames = 60 * 60 * 60;             // an hour of play
    std::chrono::milliseconds maxTime{10000};          // of playing it again
};

// Why a run was refused; None when it verified.
enum class Refusal : std::uint8_t {
    None,
    TooLarge,    // more bytes than the limit
    Unreadable,  // not a replay this program reads (the reason names the line)
    Truncated,   // no end line
    OtherRules,  // recorded under other rules of play or another hash layout
    TooLong,     // more frames than the limit
    OutOfStep,   // a hash (or the end) differs from the game's own play
    NoGameEnd,   // the replay stops before the game it plays has ended
    TooSlow,     // playing it again took longer than the limit
};

// A short stable word for a refusal, for the API ("out-of-step").
const char* RefusalWord(Refusal r);

struct RunVerdict {
    Refusal refusal = Refusal::None;
    std::string why;          // a sentence for people
    std::int64_t frame = 0;   // out of step: the frame where it showed

    // What the game's own play reached (verified runs only).
    std::uint64_t seed = 0;
    std::int32_t score = 0;   // at the end of the run's game
    bool won = false;         // the boss was beaten (not skipped to the credits)
    std::int64_t frames = 0;  // the replay's length, from the program's start
    // The run's identity: a hash of the seed and of the input as the game
    // received it, frame by frame, in one canonical spelling; two files that
    // give the game the same input have the same key, whatever their bytes.
    std::string key;          // 64 hex digits

    bool Verified() const { return refusal == Refusal::None; }
};

// Plays the replay `text` again and says what it proves.
RunVerdict CheckRun(std::string_view text, const RunLimits& limits);

}  // namespace zavok::scores
