/*
 * Turns the input of each frame into replay text, and replay text back into input, checking the
 * game's state hash on the way. When recording, the text holds only what changed since the last
 * frame, with hashes in between and an end line. When playing, a loaded script is first checked
 * for completeness and rules, then its events build up one input state from which every frame gets
 * a copy. Recorder and player each count frames themselves from 1, so their before and after calls
 * must come in pairs, once a frame.
 */
#include "app/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/float_chars.h"
#include "app/read_file.h"
#include "shell/game.h"

namespace zavok {

// Joypad events also mark the joypad as present, since a script has no event of its own for that.
// Their code is used directly as an index, so it must already be a valid button or axis.
void ApplyEvent(const ScriptEvent& e, InputState& in) {
    switch (e.kind) {
        case ScriptEvent::KeyDown: in.KeyEvent(e.code, true); break;
        case ScriptEvent::KeyUp: in.KeyEvent(e.code, false); break;
        case ScriptEvent::KeyTap: in.TapKey(e.code); break;
        case ScriptEvent::Click: in.MouseClick(1); break;
        case ScriptEvent::JoyButton:
            in.joyPresent = true;
            in.joyButtons[static_cast<std::size_t>(e.code)] = e.down;
            break;
        case ScriptEvent::JoyAxis:
            in.joyPresent = true;
            in.joyAxes[static_cast<std::size_t>(e.code)] = e.value;
            break;
        case ScriptEvent::Quit: in.quit = true; break;
    }
}

std::string HashText(std::uint64_t hash) {
    char buf[17];
    // Filling from the last digit, lowest four bits first, keeps the leading zeros: 0xab gives
    // fourteen zeros and then "ab".
    for (int i = 15; i >= 0; --i) {
        buf[i] = "0123456789abcdef"[hash & 15u];
        hash >>= 4;
    }
    buf[16] = '\0';
    return buf;
}

namespace {

// A key's lines: a key whose held state was set goes "down" (one of its
// presses) or, if it was held, "up" (after its taps); the other presses are
// taps. A key that was not held is not held in the game either.
void AppendKeyEvents(std::size_t k, bool wasHeld, const InputState& frame,
                     const std::function<void(const std::string&)>& line) {
    const std::string name = KeyName(static_cast<int>(k));
    int presses = frame.presses[k];
    const bool down = frame.keySet[k] && frame.held[k];
    const bool up = frame.keySet[k] && !frame.held[k] && wasHeld;
    if (down) {
        line("down " + name);
        // The "down" line stands for one press itself: three presses that end held give one "down"
        // and two "tap" lines. If there were no presses, the count falls to -1 and the loop below
        // writes nothing.
        --presses;
    }
    for (; presses > 0; --presses) line("tap " + name);
    if (up) line("up " + name);
}

}  // namespace

void AppendInputEvents(std::int64_t frame, const InputState& before, const InputState& in, std::string& out) {
    const std::string at = std::to_string(frame) + ' ';
    const std::function<void(const std::string&)> line = [&](const std::string& event) { out += at + event + '\n'; };
    for (std::size_t k = 0; k < static_cast<std::size_t>(kKeyCount); ++k) AppendKeyEvents(k, before.held[k], in, line);
    for (int n = in.mousePresses[1]; n > 0; --n) line("click");
    // The joypad as the game reads it: nothing held and centred while there is none.
    for (std::size_t b = 0; b < static_cast<std::size_t>(kJoyButtons); ++b) {
        const bool was = before.joyPresent && before.joyButtons[b];
        const bool is = in.joyPresent && in.joyButtons[b];
        // Only changes are written: a button held for 50 frames gives one "down" line and one "up"
        // line. A joypad that vanishes gives "up" for each button it held.
        if (was != is) line("joy-button " + std::to_string(b) + (is ? " down" : " up"));
    }
    for (std::size_t a = 0; a < 2; ++a) {
        const float was = before.joyPresent ? before.joyAxes[a] : 0.0f;
        const float is = in.joyPresent ? in.joyAxes[a] : 0.0f;
        // NaN equals nothing, itself included, so without the second test it would be written on
        // every frame.
        if (was == is || !std::isfinite(is)) continue;
        char buf[32];
        const auto r = FloatToChars(buf, buf + sizeof buf, is);  // the shortest text that reads back the same
        // The characters end at r.ptr and the buffer is not terminated, hence the pair of
        // pointers.
        line(std::string("joy-axis ") + (a == 0 ? "x " : "y ") + std::string(buf, r.ptr));
    }
    if (!before.quit && in.quit) line("quit");
}

namespace {

std::string OutOfStep(std::int64_t frame, std::uint64_t expected, std::uint64_t found) {
    return "replay out of step at frame " + std::to_string(frame) + ": hash " + HashText(expected) + " expected, " +
           HashText(found) + " found";
}

}  // namespace

// The layout and rules lines are what ReplayPlayable later judges by; a script without them counts
// as 1 for both. The header is waiting in the text before any event can be added, as the strict
// reader requires.
ReplayRecorder::ReplayRecorder(std::uint64_t seed, std::string_view gameVersion, std::int32_t best) {
    text_ = "# zavok replay " + std::to_string(kReplayFormat) + "\n# seed " + std::to_string(seed) + "\n# version " +
            std::string(gameVersion) + "\n# best " + std::to_string(best) + "\n# layout " +
            std::to_string(kHashLayout) + "\n# rules " + std::to_string(kRulesOfPlay) + "\n";
}

// The count goes up first, so the first frame is 1. The input is kept only after it was compared,
// as the base for the next frame's changes.
void ReplayRecorder::BeforeFrame(const InputState& in) {
    ++frame_;
    AppendInputEvents(frame_, last_, in, text_);
    last_ = in;
}

void ReplayRecorder::AfterFrame(const Game& game) {
    if (frame_ % kHashEvery == 0) text_ += std::to_string(frame_) + " hash " + HashText(game.StateHash()) + '\n';
}

// A game that ends on a multiple of kHashEvery, such as frame 600, gets both a hash line and this
// end line for that frame.
void ReplayRecorder::Finish(const Game& game) {
    text_ += std::to_string(frame_) + " end " + HashText(game.StateHash()) + '\n';
}

bool LoadReplayFile(const std::string& path, InputScript& out, std::string& error) {
    std::string text, why;
    // An empty file is read without an error and leaves `why` empty, so it is caught here and
    // given its own reason.
    if (!ReadWholeFile(path, kMaxReplayBytes, text, why) || text.empty()) {
        error = "cannot read the replay '" + path + "': " + (why.empty() ? "it is empty" : why);
        return false;
    }
    if (!ParseReplay(text, out, error)) {
        error = "replay " + error;
        return false;
    }
    return true;
}

int LoadWholeReplay(const std::string& path, std::string_view program, std::string_view version, InputScript& out) {
    // A string_view need not end in a zero byte, which %s relies on, so the name is copied.
    const std::string name(program);
    std::string error;
    if (!LoadReplayFile(path, out, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    // A replay cut short would verify as the shorter game it now is.
    if (!ReplayComplete(out, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 3;
    }
    if (!ReplayPlayable(out, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    if (const std::string warning = VersionWarning(out, version); !warning.empty())
        std::fprintf(stderr, "%s: %s\n", name.c_str(), warning.c_str());
    return 0;
}

// The rules must be equal, but an older hash layout is accepted, because HashMatches asks the game
// for its hash in the script's own layout.
bool ReplayPlayable(const InputScript& script, std::string& why) {
    if (script.rules != kRulesOfPlay) {
        why = "replay recorded under the rules of play " + std::to_string(script.rules) +
              ": this game plays by the rules " + std::to_string(kRulesOfPlay) + ", so it cannot be played here";
        return false;
    }
    if (script.hashLayout > kHashLayout) {
        why = "replay hashed in layout " + std::to_string(script.hashLayout) +
              ", newer than this game knows (layouts 1 to " + std::to_string(kHashLayout) + ")";
        return false;
    }
    return true;
}

bool HashMatches(const InputScript& script, std::int64_t frame, const Game& game, std::string& error) {
    const std::optional<std::uint64_t> line = HashLineAt(script, frame);
    const std::optional<std::uint64_t> end =
        script.end && script.end->frame == frame ? std::optional(script.end->hash) : std::nullopt;
    if (!line && !end) return true;
    const std::uint64_t found = game.StateHash(script.hashLayout);
    // The hash line is compared before the end line, so if both differ the message shows the hash
    // line's value.
    for (const std::optional<std::uint64_t>& want : {line, end})
        if (want && *want != found) {
            error = OutOfStep(frame, *want, found);
            return false;
        }
    return true;
}

InputState ReplayPlayer::NextFrame(const InputState& real) {
    ++frame_;
    // This holds for one frame only. The keys are released through KeyEvent, so the game sees them
    // let go as in any other frame.
    if (frame_ == script_.lastFrame + 1) {
        // The replay is over: let go of everything it held.
        for (std::size_t k = 0; k < static_cast<std::size_t>(kKeyCount); ++k)
            if (state_.held[k]) state_.KeyEvent(static_cast<int>(k), false);
        state_.joyButtons.fill(false);
        state_.joyAxes.fill(0.0f);
    }
    // Events are sorted by frame, so one index is enough: with events at frames 1, 1 and 3, frame
    // 1 applies two, frame 2 none and frame 3 one.
    while (nextEvent_ < script_.events.size() && script_.events[nextEvent_].frame <= frame_)
        ApplyEvent(script_.events[nextEvent_++], state_);
    // The copy is taken before state_ moves on to the next frame, so this frame's events reach the
    // game. The real close request and clock go into the copy alone and never into the replay's
    // state.
    InputState frame = state_;
    frame.quit = frame.quit || real.quit;
    frame.ms = real.ms;
    state_.NextFrame();
    return frame;
}

bool ReplayPlayer::AfterFrame(const Game& game, std::string& error) {
    // The witness is told first, so the notes also cover a frame whose hash does not match.
    witness_.AfterFrame(frame_, game);
    return HashMatches(script_, frame_, game, error);
}

// Only the step from the level to the credits is recorded, so staying on the credits screen adds
// nothing. The frames must come in order, as inLevel_ remembers just the one before.
void ReplayWitness::AfterFrame(std::int64_t frame, const Game& game) {
    const Screen screen = game.flow.screen;
    // The boss's energy is full from the start of every level: only a beaten
    // boss leaves it at 0 or below.
    if (inLevel_ && screen == Screen::Credits) credits_.push_back({frame, game.run.score, game.boss.energy <= 0});
    inLevel_ = screen == Screen::Level;
}

std::string ReplayWitness::Notes(std::int32_t best) const {
    std::string out;
    for (const Credits& c : credits_)
        out += "the credits reached at frame " + std::to_string(c.frame) + " with score " + std::to_string(c.score) +
               (c.bossBeaten ? ": the boss was beaten\n" : ": skipped with P, the boss was not beaten\n");
    out += "the best score " + std::to_string(best) +
           " of the header is the player's claim, not checked: a replay proves that its inputs give this game, "
           "not who played it\n";
    return out;
}

// Only the text is taken; the frame count and last input stay, so the pieces joined in order make
// up the whole replay.
std::string ReplayRecorder::TakeText() {
    std::string out;
    out.swap(text_);
    return out;
}

}  // namespace zavok
