// Replays: the input of a game, frame by frame, as text, with the game's
// state hash every 300 frames so that a replay that has gone out of step is
// caught where it happens, and an end line with the last frame and the
// state hash after it, so that the whole game is checked and a replay cut
// short is known for what it is.
//
//   # zavok replay 1
//   # seed 4711
//   # version 0.1.0
//   # best 12000
//   1 tap enter
//   152 down space
//   300 hash 0123456789abcdef
//   412 quit
//   412 end fedcba9876543210
//
// The same lines ("FRAME EVENT [ARGUMENTS]") are the scripted input of
// zavok-headless. The events of frame N are applied, in file order, just
// before frame N runs; a hash line holds the state hash after frame N ran.
// "# best" is the best score the game started with (0 when the line is
// missing, as in replays made before it was written): a replay is played
// against that score in memory, never against a best-score file.
// Free of any backend: the windowed program records and plays replays, the
// headless one plays and checks them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace zavok {

class Game;

constexpr int kReplayFormat = 1;          // the "# zavok replay N" this program writes and reads
constexpr std::int64_t kHashEvery = 300;  // frames between two hash lines
// What a replay may hold: four hours of play, several games long, and a file
// of at most 16 MiB (an hour of busy play is some hundreds of KiB). More is
// refused before it is played or, for the file, read.
constexpr std::int64_t kMaxReplayFrames = std::int64_t{4} * 60 * 60 * 60;
constexpr std::size_t kMaxReplayBytes = std::size_t{16} << 20;

struct ScriptEvent {
    enum Kind : std::uint8_t { KeyDown, KeyUp, KeyTap, Click, JoyButton, JoyAxis, Quit };
    std::int64_t frame = 1;  // applied just before this frame runs (frames count from 1)
    Kind kind = KeyTap;
    int code = 0;        // key code, joypad button, or axis (0 x, 1 y)
    bool down = false;   // joypad button held or released
    float value = 0.0f;  // axis reading, -1..1
};

// A "FRAME hash HEX16" line: the state hash after the frame ran.
struct ScriptHash {
    std::int64_t frame = 1;
    std::uint64_t hash = 0;
    std::int64_t line = 0;  // where it stands in the file, counted from 1
};

struct InputScript {
    // The text starts with "# zavok replay 1": a replay, read strictly. Its
    // header lines come before the first event, its lines are in frame order,
    // and no multiple of 300 frames is passed without its hash line.
    bool replay = false;
    std::optional<std::uint64_t> seed;  // from a "# seed N" line
    std::string gameVersion;            // from a "# version V" line
    std::int32_t best = 0;              // from a "# best N" line (replays)
    int hashLayout = 1;                 // from a "# layout N" line (replays; 1 without one)
    int rules = 1;                      // from a "# rules N" line (replays; 1 without one)
    std::vector<ScriptEvent> events;    // by frame; file order within a frame
    std::vector<ScriptHash> hashes;     // by frame, at most one a frame
    std::optional<ScriptHash> end;      // the "FRAME end HEX16" line, the last of the file
    std::int64_t lastFrame = 0;         // the highest frame of any event, hash or end line
};

// Reads a whole script. False when a line cannot be read; the error then
// names the line, counted from 1 ("line 3: ...").
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error);

// Reads a replay: a script that must start with the replay header and have
// a seed. Same errors as ParseInputScript, and these.
bool ParseReplay(std::string_view text, InputScript& out, std::string& error);

// A replay that can be checked to its end: false, with the reason, when it
// has no end line (it was cut short, or written before end lines were).
bool ReplayComplete(const InputScript& script, std::string& why);

// Whether this game can play the replay: recorded under its rules of play,
// in a hash layout it knows. False with the reason.
bool ReplayPlayable(const InputScript& script, std::string& why);

// A warning when the replay was recorded by another version of the game
// (whose play may differ), empty when it is this one's.
std::string VersionWarning(const InputScript& script, std::string_view running);

// The state hash the script holds for the end of `frame` (a hash line or the
// end line), if any.
std::optional<std::uint64_t> HashAt(const InputScript& script, std::int64_t frame);
// The hash line's alone.
std::optional<std::uint64_t> HashLineAt(const InputScript& script, std::int64_t frame);

// Whether the game's state hash after `frame` is the one the script holds for
// that frame, if it holds one (both, when the last frame has a hash line and
// the end line); false with "replay out of step at frame N: hash X expected,
// Y found". The hash is taken only on the frames the script
// holds one for: taken every frame it would cost as much as the game itself.
bool HashMatches(const InputScript& script, std::int64_t frame, const Game& game, std::string& error);

// Adds one event to the input of the coming frame.
void ApplyEvent(const ScriptEvent& e, InputState& in);
inline void ApplyEvent(const ScriptEvent& e, Platform& pf) { ApplyEvent(e, pf.Input()); }

// The name of a key in a script: enter, esc, space, left, up, right, down,
// p, or else its decimal code.
std::string KeyName(int code);

// A state hash as it stands in a hash line: 16 lower-case hex digits.
std::string HashText(std::uint64_t hash);

// The script lines that make the input value `frame` of frame `number`,
// appended to `out`; `before` is the last frame's. Played back, they give
// the game the same input: each key's presses and whether its held state
// was set and to what, the left mouse button's presses, the joypad's
// buttons and axes as the game reads them, and the close request.
void AppendInputEvents(std::int64_t number, const InputState& before, const InputState& frame, std::string& out);

// Writes the replay of a game as it is played: the header, then around each
// frame the input that reached the game and, after every 300th frame, the
// state hash; the end line when the game is over.
class ReplayRecorder {
public:
    // `best`: the best score the game starts with.
    ReplayRecorder(std::uint64_t seed, std::string_view gameVersion, std::int32_t best);

    // Just before the next frame runs, with the input value the game is
    // about to be given: its events are written.
    void BeforeFrame(const InputState& in);
    // Just after that frame ran (also when it ended the program).
    void AfterFrame(const Game& game);
    // After the last frame: the end line.
    void Finish(const Game& game);

    std::int64_t Frame() const { return frame_; }  // the last frame begun
    // The text written since the last call, to be saved by the caller.
    std::string TakeText();

private:
    // The last frame's input value. It starts empty, as the input of a
    // replay does.
    InputState last_{};
    std::int64_t frame_ = 0;
    std::string text_;
};

// Reads a replay file ("-": standard input), of at most kMaxReplayBytes.
// False with a message naming the file it cannot read and why ("cannot read
// the replay 'X': it does not exist"), or the line it cannot read.
bool LoadReplayFile(const std::string& path, InputScript& out, std::string& error);

// Reads a replay that is to be played to its end, as the programs do:
// 0, or 2 when it cannot be read and 3 when it has no end line, with the
// reason on standard error after "PROGRAM: "; a replay of another version
// is played with a warning.
int LoadWholeReplay(const std::string& path, std::string_view program, std::string_view version, InputScript& out);

// What a replay shows beyond its hashes, said with its summary: how each
// game that reached the credits got there (the boss beaten, or skipped with
// P), and that the best score of its header is only the player's word.
class ReplayWitness {
public:
    // Just after each frame ran, in order from frame 1.
    void AfterFrame(std::int64_t frame, const Game& game);
    // One line each, without the program's name: the games that reached the
    // credits, then what the header's best score `best` is.
    std::string Notes(std::int32_t best) const;

private:
    struct Credits {
        std::int64_t frame;
        std::int32_t score;
        bool bossBeaten;
    };
    std::vector<Credits> credits_;
    bool inLevel_ = false;  // the last frame ended in the level
};

// Plays a replay: the input values of its frames are made from its events
// alone; of the platform's own input only a close request and the clock go
// through. Past the replay's last frame the game goes on with nothing held.
class ReplayPlayer {
public:
    explicit ReplayPlayer(InputScript script) : script_(std::move(script)) {}

    // The input value of the next frame, given the platform's own for it.
    InputState NextFrame(const InputState& real);
    // Just after that frame ran. False, with the reason, when the replay's
    // hash (or end line) for the frame does not match the game.
    bool AfterFrame(const Game& game, std::string& error);

    std::int64_t Frame() const { return frame_; }  // the last frame begun
    std::uint64_t Seed() const { return script_.seed.value_or(1); }  // the header's
    std::int32_t Best() const { return script_.best; }               // the header's
    // What the frames played so far show (see ReplayWitness).
    std::string Notes() const { return witness_.Notes(script_.best); }

private:
    InputScript script_;
    ReplayWitness witness_;
    InputState state_{};  // the replay's input gathered for the coming frame
    std::int64_t frame_ = 0;
    std::size_t nextEvent_ = 0;
};

}  // namespace zavok
