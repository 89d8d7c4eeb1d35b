/*
 * Turns a script of timed input lines into events ordered by frame, and plays single events into a
 * platform. ParseInputScript cuts the text into lines and tokens and has ParseEvent check each
 * event; the first bad line ends the parse with its number and a reason. ApplyEvent does no range
 * checks of its own: it relies on the key, button and axis limits enforced while parsing.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/platform.h"

namespace zavok {

namespace {

// The tokens are views into the line, so they last only as long as the script text. No token is
// empty, and a blank line gives an empty list.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Succeeds only when the number takes up the whole token: "12x", "+5" and a value too large for T
// all fail, as does "-1" for an unsigned T. It also reads the float of an axis.
template <typename T>
bool WholeNumber(std::string_view s, T& v) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A token shown in a message: short, and with no control or non-ASCII bytes.
std::string Shown(std::string_view s) {
    std::string out;
    for (const char c : s.substr(0, 32)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (s.size() > 32) out += "...";
    return "'" + out + "'";
}

// Names must match exactly, in lower case. Anything else has to be the key code itself as a number
// below kKeyCount; `code` may be changed even when the result is false.
bool KeyCode(std::string_view s, int& code) {
    static constexpr struct {
        std::string_view name;
        int code;
    } kNames[] = {{"enter", vk::Enter}, {"esc", vk::Esc}, {"space", vk::Space}, {"left", vk::Left},
                  {"up", vk::Up},       {"right", vk::Right}, {"down", vk::Down}, {"p", vk::P}};
    for (const auto& n : kNames)
        if (s == n.name) {
            code = n.code;
            return true;
        }
    return WholeNumber(s, code) && code >= 0 && code < kKeyCount;
}

// One event line; false with the reason (without the line number).
bool ParseEvent(const std::vector<std::string_view>& t, ScriptEvent& e, std::string& why) {
    // Needs at least one token, which the caller ensures by skipping blank lines.
    if (!WholeNumber(t[0], e.frame) || e.frame < 1) {
        why = "the frame " + Shown(t[0]) + " is not a whole number from 1 on";
        return false;
    }
    if (t.size() < 2) {
        why = "an event is missing after the frame";
        return false;
    }
    const std::string_view ev = t[1];
    // The frame counts as a token too: "5 tap p x" has four where tap takes three, so t[3], the
    // "x", is reported as unexpected.
    std::size_t want = 0;  // number of tokens the event takes
    if (ev == "down" || ev == "up" || ev == "tap") {
        want = 3;
        if (t.size() < 3) {
            why = "a key is missing after '" + std::string(ev) + "'";
            return false;
        }
        if (!KeyCode(t[2], e.code)) {
            why = "unknown key " + Shown(t[2]);
            return false;
        }
        e.kind = ev == "down" ? ScriptEvent::KeyDown : (ev == "up" ? ScriptEvent::KeyUp : ScriptEvent::KeyTap);
    } else if (ev == "click") {
        want = 2;
        e.kind = ScriptEvent::Click;
    } else if (ev == "quit") {
        want = 2;
        e.kind = ScriptEvent::Quit;
    } else if (ev == "joy-button") {
        want = 4;
        if (t.size() < 4) {
            why = "joy-button wants a button number and 'down' or 'up'";
            return false;
        }
        if (!WholeNumber(t[2], e.code) || e.code < 0 || e.code >= kJoyButtons) {
            why = "the joypad button " + Shown(t[2]) + " is not a number from 0 to " + std::to_string(kJoyButtons - 1);
            return false;
        }
        if (t[3] != "down" && t[3] != "up") {
            why = "joy-button wants 'down' or 'up', not " + Shown(t[3]);
            return false;
        }
        e.kind = ScriptEvent::JoyButton;
        e.down = t[3] == "down";
    } else if (ev == "joy-axis") {
        want = 4;
        if (t.size() < 4) {
            why = "joy-axis wants 'x' or 'y' and a value";
            return false;
        }
        if (t[2] != "x" && t[2] != "y") {
            why = "the joypad axis " + Shown(t[2]) + " is neither 'x' nor 'y'";
            return false;
        }
        // "nan" parses as a float and would pass both range comparisons, since each is false for
        // it; isfinite turns it away.
        if (!WholeNumber(t[3], e.value) || !std::isfinite(e.value) || e.value < -1.0f || e.value > 1.0f) {
            why = "the axis value " + Shown(t[3]) + " is not a number from -1 to 1";
            return false;
        }
        e.kind = ScriptEvent::JoyAxis;
        e.code = t[2] == "x" ? 0 : 1;
    } else {
        why = "unknown event " + Shown(ev);
        return false;
    }
    if (t.size() > want) {
        why = "unexpected " + Shown(t[want]) + " after the event";
        return false;
    }
    return true;
}

}  // namespace

bool ParseInputScript(std::string_view text, InputScript& out, std::string& error) {
    // Clears earlier results first. After a failure `out` still holds the events read before the
    // bad line, in script order and unsorted.
    out = InputScript{};
    std::size_t pos = 0;
    std::int64_t lineNo = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; `pos` then lands past it and
        // the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const auto t = Tokens(line);
        if (t.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // Lines starting with # are comments, except "# seed 7" with the blank after the #; "#seed
        // 7" is skipped like any other comment. Later seed lines are ignored but must still be
        // well formed.
        if (t[0].front() == '#') {
            if (t[0] == "#" && t.size() >= 2 && t[1] == "seed") {
                std::uint64_t seed = 0;
                if (t.size() != 3 || !WholeNumber(t[2], seed)) return fail("'# seed' wants one whole number from 0 on");
                if (!out.seed) out.seed = seed;  // the first seed line counts
            }
            continue;
        }
        ScriptEvent e;
        std::string why;
        if (!ParseEvent(t, e, why)) return fail(why);
        out.events.push_back(e);
    }
    // The sort has to be stable: a down and an up of one key on the same frame must stay in the
    // order written.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// Does not look at e.frame, so the caller must pick the moment. The first joypad event also makes
// the joypad present, and nothing here takes it away again.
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

}  // namespace zavok
