#include "app/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/float_chars.h"
#include "shell/game.h"

namespace zavok {

void ApplyEvent(const ScriptEvent& e, Platform& pf) {
    InputState& in = pf.Input();
    switch (e.kind) {
        case ScriptEvent::KeyDown: pf.KeyEvent(e.code, true); break;
        case ScriptEvent::KeyUp: pf.KeyEvent(e.code, false); break;
        case ScriptEvent::KeyTap: pf.TapKey(e.code); break;
        case ScriptEvent::Click: pf.MouseClick(1); break;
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
    for (int i = 15; i >= 0; --i) {
        buf[i] = "0123456789abcdef"[hash & 15u];
        hash >>= 4;
    }
    buf[16] = '\0';
    return buf;
}

void AppendInputEvents(std::int64_t frame, const InputState& before, const InputState& after, std::string& out) {
    const std::string at = std::to_string(frame) + ' ';
    const auto line = [&](const std::string& event) { out += at + event + '\n'; };
    for (std::size_t k = 0; k < static_cast<std::size_t>(kKeyCount); ++k) {
        const bool was = before.held[k], is = after.held[k];
        int presses = after.presses[k] - before.presses[k];  // counted since: the game read none of them
        const std::string name = KeyName(static_cast<int>(k));
        if (!was && is) {
            line("down " + name);  // counts one of them
            --presses;
        }
        for (; presses > 0; --presses) line("tap " + name);
        if (was && !is) line("up " + name);
    }
    for (int n = after.mousePresses[1] - before.mousePresses[1]; n > 0; --n) line("click");
    // The joypad as the game reads it: nothing held and centred while there is none.
    for (std::size_t b = 0; b < static_cast<std::size_t>(kJoyButtons); ++b) {
        const bool was = before.joyPresent && before.joyButtons[b];
        const bool is = after.joyPresent && after.joyButtons[b];
        if (was != is) line("joy-button " + std::to_string(b) + (is ? " down" : " up"));
    }
    for (std::size_t a = 0; a < 2; ++a) {
        const float was = before.joyPresent ? before.joyAxes[a] : 0.0f;
        const float is = after.joyPresent ? after.joyAxes[a] : 0.0f;
        if (was == is || !std::isfinite(is)) continue;
        char buf[32];
        const auto r = FloatToChars(buf, buf + sizeof buf, is);  // the shortest text that reads back the same
        line(std::string("joy-axis ") + (a == 0 ? "x " : "y ") + std::string(buf, r.ptr));
    }
    if (!before.quit && after.quit) line("quit");
}

std::string OutOfStep(std::int64_t frame, std::uint64_t expected, std::uint64_t found) {
    return "replay out of step at frame " + std::to_string(frame) + ": hash " + HashText(expected) + " expected, " +
           HashText(found) + " found";
}

ReplayRecorder::ReplayRecorder(std::uint64_t seed, std::string_view gameVersion, std::int32_t best) {
    text_ = "# zavok replay " + std::to_string(kReplayFormat) + "\n# seed " + std::to_string(seed) + "\n# version " +
            std::string(gameVersion) + "\n# best " + std::to_string(best) + "\n";
}

void ReplayRecorder::BeforeFrame(const InputState& in) {
    ++frame_;
    AppendInputEvents(frame_, last_, in, text_);
    last_ = in;
}

void ReplayRecorder::AfterFrame(const Game& game) {
    if (frame_ % kHashEvery == 0) text_ += std::to_string(frame_) + " hash " + HashText(game.StateHash()) + '\n';
    last_ = game.pf.Input();
}

void ReplayRecorder::Finish(const Game& game) {
    text_ += std::to_string(frame_) + " end " + HashText(game.StateHash()) + '\n';
}

bool LoadReplayFile(const std::string& path, InputScript& out, std::string& error) {
    // More than any game could need: refused before it fills the memory.
    constexpr std::size_t kMaxBytes = std::size_t{256} << 20;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read the replay '" + path + "'";
        return false;
    }
    std::string text;
    char buf[1 << 15];
    std::size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        ok = text.size() <= kMaxBytes;
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        error = "cannot read the replay '" + path + "'" + (text.size() > kMaxBytes ? ": it is too large" : "");
        return false;
    }
    if (!ParseReplay(text, out, error)) {
        error = "replay '" + path + "' " + error;
        return false;
    }
    return true;
}

void ReplayPlayer::AfterPump(InputState& in) {
    const bool quit = in.quit;
    in = state_;
    in.quit = in.quit || quit;
}

void ReplayPlayer::BeforeFrame(Platform& pf) {
    ++frame_;
    if (frame_ == script_.lastFrame + 1) {
        // The replay is over: let go of everything it held.
        InputState& in = pf.Input();
        in.held.fill(false);
        in.joyButtons.fill(false);
        in.joyAxes.fill(0.0f);
    }
    while (nextEvent_ < script_.events.size() && script_.events[nextEvent_].frame <= frame_)
        ApplyEvent(script_.events[nextEvent_++], pf);
}

bool ReplayPlayer::AfterFrame(const Game& game, std::string& error) {
    state_ = game.pf.Input();
    const std::optional<std::uint64_t> want = HashAt(script_, frame_);
    if (!want) return true;
    const std::uint64_t found = game.StateHash();
    if (found == *want) return true;
    error = OutOfStep(frame_, *want, found);
    return false;
}

std::string ReplayRecorder::TakeText() {
    std::string out;
    out.swap(text_);
    return out;
}

}  // namespace zavok