// Reading input scripts and replays: one line at a time, strictly for a
// replay, every refusal naming its line.
#include "app/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/float_chars.h"
#include "app/whole_number.h"

namespace zavok {

namespace {

// The first `max` tokens of a line, and one more when there are more, so
// that a huge line of junk costs no more than a short one.
std::vector<std::string_view> Tokens(std::string_view line, std::size_t max) {
    // The views point into the caller's text and copy nothing, so they are good only as long as
    // that text is.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() <= max) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line. Without this test "5 quit " would
        // yield an empty third token and be refused as having something after the event.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Serves only to pick the message in ParseFrame: digits alone that still fail to convert mean a
// number too big, not a malformed one.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A token shown in a message: short, and with no control or non-ASCII bytes.
std::string Shown(std::string_view s) {
    std::string out;
    for (const char c : s.substr(0, 32)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (s.size() > 32) out += "...";
    return "'" + out + "'";
}

// An axis reading. A number too small for a float (1e-50) reads as 0, as
// the stick would report it; one too large stays refused.
bool AxisValue(std::string_view s, float& v) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto r = FloatFromChars(s.data(), end, v);
    // The whole token has to be used up, so "0.5x" is refused although it starts with a number.
    if (r.ptr != end) return false;
    // Everything but out-of-range is settled here. That one code covers both too small and too
    // large, and the double below tells them apart.
    if (r.ec != std::errc::result_out_of_range) return r.ec == std::errc();
    const std::string text(s);  // the same syntax from_chars took, for strtod
    // 1e-50 fits a double and is below 1, so it becomes 0, and -1e-50 becomes -0. 1e50 is not
    // below 1 and is refused. Even 1e-400 and 1e400, beyond a double too, come back as about 0 and
    // as infinity, and so fall on the right sides.
    const double d = std::strtod(text.c_str(), nullptr);
    if (!(std::fabs(d) < 1.0)) return false;
    v = std::signbit(d) ? -0.0f : 0.0f;
    return true;
}

// Read in both directions: KeyCode goes from name to code, KeyName from code to name. A name added
// here is at once accepted in scripts and used in place of the number when a code is written out.
constexpr struct {
    std::string_view name;
    int code;
} kKeyNames[] = {{"enter", vk::Enter}, {"esc", vk::Esc},     {"space", vk::Space}, {"left", vk::Left},
                 {"up", vk::Up},       {"right", vk::Right}, {"down", vk::Down},   {"p", vk::P}};

// Names are matched exactly, so "Enter" is unknown. What is no name is tried as a plain key code
// from 0 to kKeyCount - 1.
bool KeyCode(std::string_view s, int& code) {
    for (const auto& n : kKeyNames)
        if (s == n.name) {
            code = n.code;
            return true;
        }
    return WholeNumber(s, code) && code >= 0 && code < kKeyCount;
}

bool ParseFrame(std::string_view s, std::int64_t& frame, std::string& why) {
    const bool number = WholeNumber(s, frame);
    if (number && frame >= 1) return true;
    // Twenty nines are all digits yet overflow 64 bits, so they are "too large". "0" converts but
    // is below 1, and "-5" or "x" are not all digits, so these get the other message.
    why = !number && AllDigits(s) ? "the frame " + Shown(s) + " is too large"
                                  : "the frame " + Shown(s) + " is not a whole number from 1 on";
    return false;
}

// "joy-button B down|up".
bool ParseJoyButton(const std::vector<std::string_view>& t, ScriptEvent& e, std::string& why) {
    // Guards the reads of t[2] and t[3] below. Surplus tokens are left to ParseEvent, which checks
    // them for all events in one place.
    if (t.size() < 4) {
        why = "joy-button wants a button number and 'down' or 'up'";
        return false;
    }
    // The number goes straight into e.code before its range is checked, so after a refusal e is
    // half filled. ParseInputScript drops it then and stores nothing.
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
    return true;
}

// "joy-axis x|y V".
bool ParseJoyAxis(const std::vector<std::string_view>& t, ScriptEvent& e, std::string& why) {
    if (t.size() < 4) {
        why = "joy-axis wants 'x' or 'y' and a value";
        return false;
    }
    if (t[2] != "x" && t[2] != "y") {
        why = "the joypad axis " + Shown(t[2]) + " is neither 'x' nor 'y'";
        return false;
    }
    // The isfinite test is needed beside the range: NaN compares false with both bounds and would
    // slip through them. Both ends, -1 and 1, are allowed.
    if (!AxisValue(t[3], e.value) || !std::isfinite(e.value) || e.value < -1.0f || e.value > 1.0f) {
        why = "the axis value " + Shown(t[3]) + " is not a number from -1 to 1";
        return false;
    }
    e.kind = ScriptEvent::JoyAxis;
    // The code field holds a key, a button or, here, an axis, so its meaning depends on e.kind.
    e.code = t[2] == "x" ? 0 : 1;
    return true;
}

// One event line; false with the reason (without the line number).
bool ParseEvent(const std::vector<std::string_view>& t, ScriptEvent& e, std::string& why) {
    // The caller skips lines without tokens, so t[0] exists. t[1] is not certain until the size
    // test that follows.
    if (!ParseFrame(t[0], e.frame, why)) return false;
    if (t.size() < 2) {
        why = "an event is missing after the frame";
        return false;
    }
    const std::string_view ev = t[1];
    // The count includes the frame and the event's name: "120 tap space" takes 3. Each branch
    // checks for missing tokens itself, and the surplus is tested once, after the branches.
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
        if (!ParseJoyButton(t, e, why)) return false;
    } else if (ev == "joy-axis") {
        want = 4;
        if (!ParseJoyAxis(t, e, why)) return false;
    } else {
        why = "unknown event " + Shown(ev);
        return false;
    }
    // For "5 click now" want is 2 and t[2], "now", is the token named. For the joypad events want
    // is 4, which works because the caller has Tokens keep a fifth token when there is one.
    if (t.size() > want) {
        why = "unexpected " + Shown(t[want]) + " after the event";
        return false;
    }
    return true;
}

// A "FRAME hash HEX16" or "FRAME end HEX16" line.
bool ParseHash(const std::vector<std::string_view>& t, ScriptHash& h, std::string& why) {
    // ParseInputScript calls this only after finding "hash" or "end" in t[1], so t[1] may be read
    // before the size is checked.
    if (!ParseFrame(t[0], h.frame, why)) return false;
    if (t.size() < 3) {
        // The pieces give "an end line wants" or "a hash line wants".
        why = "a" + std::string(t[1] == "end" ? "n end" : " hash") + " line wants 16 hex digits after '" +
              std::string(t[1]) + "'";
        return false;
    }
    const std::string_view hex = t[2];
    const bool lowerHex = std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    // from_chars alone would be too lenient: it takes upper-case digits and stops without an error
    // at the first character that is no digit, reading "12zz" as 0x12. Length and alphabet are
    // therefore checked first. Sixteen hex digits are exactly 64 bits.
    if (hex.size() != 16 || !lowerHex ||
        std::from_chars(hex.data(), hex.data() + hex.size(), h.hash, 16).ec != std::errc()) {
        why = "the hash " + Shown(hex) + " is not 16 lower-case hex digits";
        return false;
    }
    if (t.size() > 3) {
        why = "unexpected " + Shown(t[3]) + " after the hash";
        return false;
    }
    return true;
}

// The order a replay keeps: frames never go back, nothing of a frame follows
// its hash line, and every 300th frame has its hash line.
struct ReplayOrder {
    // Both frames start at 0, which no line can carry since ParseFrame wants 1 or more, so the
    // first line cannot be mistaken for a repeat.
    std::int64_t lastFrame = 0;      // of the line before
    std::int64_t lastHashFrame = 0;  // of the last hash line
    // The next frame that must have a hash line before any later frame may appear.
    std::int64_t hashDue = kHashEvery;

    // Called once for each event or hash line, in file order. The state changes only when the line
    // is accepted.
    bool Check(std::int64_t frame, bool hash, std::string& why) {
        if (frame < lastFrame) {
            why = "frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame) +
                  ": a replay's lines are in frame order";
            return false;
        }
        // The frame is not below lastFrame at this point, so equality means the line just before
        // closed this frame with its hash.
        if (frame == lastHashFrame) {
            why = hash ? "a second hash line for frame " + std::to_string(frame)
                       : "an event of frame " + std::to_string(frame) + " after the hash line of that frame";
            return false;
        }
        // With hashDue at 600, events of frame 600 still pass, since they come before its hash
        // line, but frame 601 is refused until that hash has been read.
        if (frame > hashDue) {
            why = "frame " + std::to_string(frame) + " is past frame " + std::to_string(hashDue) +
                  ", which has no hash line: the replay is cut or damaged";
            return false;
        }
        lastFrame = frame;
        if (hash) {
            lastHashFrame = frame;
            // A hash line on another frame, say 450, is allowed and closes that frame, but leaves
            // hashDue at 600. Frames beyond hashDue were refused above, so no due frame can be
            // stepped over.
            if (frame == hashDue) hashDue += kHashEvery;
        }
        return true;
    }

    // The end line: the last frame, which may also have a hash line.
    bool CheckEnd(std::int64_t frame, std::string& why) const {
        // Equality passes, and lastHashFrame is not consulted, so an end at frame 600 may follow
        // the hash line of frame 600.
        if (frame < lastFrame) {
            why = "the end at frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame);
            return false;
        }
        // An end on the due frame itself needs no separate hash line, as it carries a hash of its
        // own: with hashDue at 600, an end at 600 passes and one at 601 does not.
        if (frame > hashDue) {
            why = "the end at frame " + std::to_string(frame) + " is past frame " + std::to_string(hashDue) +
                  ", which has no hash line: the replay is cut or damaged";
            return false;
        }
        return true;
    }
};

// A "#" line of the header: the replay's first line, its seed, version and
// best score. False with the reason; other "#" lines are comments.
bool HeaderLine(const std::vector<std::string_view>& t, std::int64_t lineNo, bool begun, bool& sawBest,
                InputScript& out, std::string& why) {
    const auto fail = [&](std::string w) {
        why = std::move(w);
        return false;
    };
    // The "#" has to stand alone as a token: "# seed 5" is a header line, "#seed 5" a comment.
    if (t[0] != "#" || t.size() < 2) return true;  // a comment
    if (t[1] == "zavok" && t.size() >= 3 && t[2] == "replay") {
        if (lineNo != 1) return fail("the '# zavok replay' line belongs on the first line");
        int format = 0;
        if (t.size() != 4) return fail("'# zavok replay' wants one format number");
        if (!WholeNumber(t[3], format) || format != kReplayFormat)
            return fail("replay format " + Shown(t[3]) + " is not one this program reads (it reads " +
                        std::to_string(kReplayFormat) + ")");
        out.replay = true;
    } else if (t[1] == "seed") {
        std::uint64_t seed = 0;
        // A plain script is held to this as well: a remark such as "# seed of the day" makes it
        // fail.
        if (t.size() != 3 || !WholeNumber(t[2], seed)) return fail("'# seed' wants one whole number from 0 on");
        if (out.replay && out.seed) return fail("a second '# seed' line");  // events need one before them
        if (!out.seed) out.seed = seed;  // the first seed line counts
    } else if ((t[1] == "layout" || t[1] == "rules") && out.replay) {
        // The hash layout and the rules of play it was recorded under.
        int& n = t[1] == "layout" ? out.hashLayout : out.rules;
        // In a plain script these lines do not reach this branch and stay comments.
        if (begun) return fail("the '# " + std::string(t[1]) + "' line belongs in the header, before the first event");
        if (t.size() != 3 || !WholeNumber(t[2], n) || n < 1)
            return fail("'# " + std::string(t[1]) + "' wants one whole number from 1 on");
    } else if ((t[1] == "version" || t[1] == "best") && out.replay) {
        const bool version = t[1] == "version";
        if (begun) return fail("the '# " + std::string(t[1]) + "' line belongs in the header, before the first event");
        if (version && t.size() != 3) return fail("'# version' wants one word");
        // A token is never empty, so an empty gameVersion means no version line has been read yet.
        if (version && !out.gameVersion.empty()) return fail("a second '# version' line");
        if (version) {
            out.gameVersion = std::string(t[2]);
            return true;
        }
        // Any int is a valid best score, so no value of out.best could stand for "not read yet";
        // hence the separate flag.
        if (sawBest) return fail("a second '# best' line");
        if (t.size() != 3 || !WholeNumber(t[2], out.best))
            return fail("'# best' wants one whole number from -2147483648 to 2147483647");
        sawBest = true;
    }
    return true;
}

// Events and hash lines in frame order (a plain script may list them in
// any order); at most one hash line a frame.
bool SortAndCheckHashes(InputScript& out, std::string& error) {
    // Stable, so events of one frame keep their order in the file: "5 down p" followed by "5 up p"
    // must not be swapped. A replay's lines are in order already and do not move.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    // HashLineAt searches this list by halves and depends on the order made here.
    std::stable_sort(out.hashes.begin(), out.hashes.end(),
                     [](const ScriptHash& a, const ScriptHash& b) { return a.frame < b.frame; });
    for (std::size_t i = 1; i < out.hashes.size(); ++i)
        if (out.hashes[i].frame == out.hashes[i - 1].frame) {
            const auto later = std::max(out.hashes[i].line, out.hashes[i - 1].line);
            error = "line " + std::to_string(later) + ": a second hash line for frame " +
                    std::to_string(out.hashes[i].frame);
            return false;
        }
    return true;
}

}  // namespace

// Takes both plain scripts and replays; the first line decides which. Each line is split, parsed
// into a local event or hash, stored, and then checked against the lines before it. The first
// refusal ends the reading, with out holding what was read until then, so callers should use out
// only after true.
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error) {
    out = InputScript{};
    // A byte order mark, as some editors write at the start of UTF-8 text,
    // is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t pos = 0;
    std::int64_t lineNo = 0, endLine = 0;
    bool begun = false;  // an event or hash line has been read
    bool sawBest = false;
    ReplayOrder order;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // May land one past the end of the text, which just ends the loop. A final newline does
        // not count as another line.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // The longest event has four tokens. A fifth is kept merely to show that there is too much
        // on the line.
        const auto t = Tokens(line, 4);
        if (t.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::string why;
        if (t[0].front() == '#') {
            if (!HeaderLine(t, lineNo, begun, sawBest, out, why)) return fail(why);
            continue;
        }
        // Lines starting with "#" were dealt with above, which is why comments may still follow
        // the end.
        if (out.end) return fail("nothing but comments may follow the end line (line " + std::to_string(endLine) + ")");
        // A line with a frame alone is neither, and goes to ParseEvent, which reports the missing
        // event.
        const bool isHash = t.size() >= 2 && t[1] == "hash", isEnd = t.size() >= 2 && t[1] == "end";
        std::int64_t frame = 0;
        if (isHash || isEnd) {
            ScriptHash h;
            h.line = lineNo;
            if (!ParseHash(t, h, why)) return fail(why);
            (isEnd ? out.end.emplace() : out.hashes.emplace_back()) = h;
            frame = h.frame;
            if (isEnd) endLine = lineNo;
        } else {
            ScriptEvent e;
            if (!ParseEvent(t, e, why)) return fail(why);
            out.events.push_back(e);
            frame = e.frame;
        }
        if (out.replay) {
            if (!out.seed) return fail("the replay's header has no '# seed' line before its first event");
            // The end line has its own check because Check would refuse it on a frame that already
            // has a hash line.
            if (!(isEnd ? order.CheckEnd(frame, why) : order.Check(frame, isHash, why))) return fail(why);
            if (frame > kMaxReplayFrames)
                return fail("frame " + std::to_string(frame) + " is past frame " + std::to_string(kMaxReplayFrames) +
                            ", four hours of play: more than a replay may hold");
        }
        // Matters for plain scripts, as CheckEnd has already refused this in a replay. Events at
        // frames 50 and 10 followed by an end at 40 fail, because lastFrame is still 50.
        if (isEnd && frame < out.lastFrame)
            return fail("the end at frame " + std::to_string(frame) + " comes before frame " +
                        std::to_string(out.lastFrame) + " of an earlier line");
        begun = true;
        // The maximum, since a plain script's frames may go back.
        out.lastFrame = std::max(out.lastFrame, frame);
    }
    // Catches a replay with no events or hash lines at all, for which the test inside the loop
    // never ran. A missing end line is no error here; ReplayComplete reports it.
    if (out.replay && !out.seed) {
        error = "line " + std::to_string(lineNo) + ": the replay ends without a '# seed' line";
        return false;
    }
    return SortAndCheckHashes(out, error);
}

bool ParseReplay(std::string_view text, InputScript& out, std::string& error) {
    if (!ParseInputScript(text, out, error)) return false;
    // A sound plain script gets this far and is refused only here, with out already filled. A
    // faulty one reports its own first bad line instead.
    if (!out.replay) {
        error = "line 1: a replay starts with the line '# zavok replay " + std::to_string(kReplayFormat) + "'";
        return false;
    }
    return true;
}

std::string KeyName(int code) {
    for (const auto& n : kKeyNames)
        if (n.code == code) return std::string(n.name);
    // KeyCode reads such a number back to the same code, provided it is below kKeyCount.
    return std::to_string(code);
}

bool ReplayComplete(const InputScript& script, std::string& why) {
    if (script.end) return true;
    why = "replay truncated: it has no end line (it was cut short, or written by a zavok that wrote none)";
    return false;
}

std::string VersionWarning(const InputScript& script, std::string_view running) {
    // An empty result means there is nothing to warn of. A replay without a version line has an
    // empty gameVersion and is reported as unknown.
    if (script.gameVersion == running) return {};
    // The version is a word from the file, so it goes through Shown, which shortens it and
    // replaces unprintable bytes.
    const std::string recorded = script.gameVersion.empty() ? "an unknown version" : Shown(script.gameVersion);
    return "warning: the replay was recorded by zavok " + recorded + ", this is zavok " + std::string(running) +
           ": it may play differently, and is checked all the same";
}

std::optional<std::uint64_t> HashAt(const InputScript& script, std::int64_t frame) {
    // The end line comes first because its hash is kept apart from script.hashes; where its frame
    // also has a hash line, the end's hash is the one returned.
    if (script.end && script.end->frame == frame) return script.end->hash;
    return HashLineAt(script, frame);
}

std::optional<std::uint64_t> HashLineAt(const InputScript& script, std::int64_t frame) {
    // Needs script.hashes sorted by frame, as ParseInputScript leaves it. The search stops at the
    // first frame not below the one asked for: with hashes at 300 and 600, asking for 450 finds
    // 600, and the comparison below turns that into no hash.
    const auto it = std::lower_bound(script.hashes.begin(), script.hashes.end(), frame,
                                     [](const ScriptHash& h, std::int64_t f) { return h.frame < f; });
    if (it != script.hashes.end() && it->frame == frame) return it->hash;
    return std::nullopt;
}

}  // namespace zavok
