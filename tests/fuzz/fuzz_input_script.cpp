// libFuzzer target: the input-script and replay reader.
//
// Whatever the bytes, reading them must not crash, and:
//   - a script it refuses names the line, counted from 1, in a message of
//     printable characters;
//   - a script it takes holds only events the platform can apply (frames
//     from 1, keys, buttons and axes in range, axis readings from -1 to 1),
//     sorted by frame; applying them all to a platform is safe;
//     hash lines are in frame order, one a frame at most, and no event or
//     hash stands past the last frame it reports; an end line, when there is
//     one, is that last frame;
//   - written out again in the documented form, a script that is not a
//     replay reads back the same;
//   - what the replay reader takes, the script reader takes the same way,
//     with the same best score and end line.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/headless.h"
#include "app/headless/input_script.h"

namespace {

using zavok::ScriptEvent;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "input script: %s\n", what);
    std::abort();
}

std::string Write(const zavok::InputScript& s) {
    std::string out;
    if (s.seed) out += "# seed " + std::to_string(*s.seed) + "\n";
    for (const ScriptEvent& e : s.events) {
        out += std::to_string(e.frame);
        switch (e.kind) {
            case ScriptEvent::KeyDown: out += " down " + std::to_string(e.code); break;
            case ScriptEvent::KeyUp: out += " up " + std::to_string(e.code); break;
            case ScriptEvent::KeyTap: out += " tap " + std::to_string(e.code); break;
            case ScriptEvent::Click: out += " click"; break;
            case ScriptEvent::Quit: out += " quit"; break;
            case ScriptEvent::JoyButton:
                out += " joy-button " + std::to_string(e.code) + (e.down ? " down" : " up");
                break;
            case ScriptEvent::JoyAxis: {
                char buf[32];
                const auto r = std::to_chars(buf, buf + sizeof buf, e.value);
                out += std::string(e.code == 0 ? " joy-axis x " : " joy-axis y ") + std::string(buf, r.ptr);
                break;
            }
        }
        out += "\n";
    }
    for (const zavok::ScriptHash& h : s.hashes) out += std::to_string(h.frame) + " hash " + zavok::HashText(h.hash) + "\n";
    if (s.end) out += std::to_string(s.end->frame) + " end " + zavok::HashText(s.end->hash) + "\n";
    return out;
}

bool Same(const ScriptEvent& a, const ScriptEvent& b) {
    return a.frame == b.frame && a.kind == b.kind && a.code == b.code &&
           (a.kind != ScriptEvent::JoyButton || a.down == b.down) && (a.kind != ScriptEvent::JoyAxis || a.value == b.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zavok::InputScript script;
    std::string error;
    zavok::InputScript replay;
    std::string replayError;
    const bool isReplay = zavok::ParseReplay(text, replay, replayError);
    if (!zavok::ParseInputScript(text, script, error)) {
        if (isReplay) Broken("a replay that is not a script");
        if (error.rfind("line ", 0) != 0) Broken("a refusal that does not name the line");
        std::int64_t line = 0;
        const auto r = std::from_chars(error.data() + 5, error.data() + error.size(), line);
        if (r.ec != std::errc() || line < 1) Broken("a line number that is not one from 1 on");
        std::int64_t lines = 1;
        for (const char c : text) lines += c == '\n';
        if (line > lines) Broken("a line number past the end of the text");
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
                Broken("a control or non-ASCII byte in the message");
        return 0;
    }

    zavok::HeadlessPlatform pf;
    std::int64_t lastFrame = 1;
    for (const ScriptEvent& e : script.events) {
        if (e.frame < lastFrame) Broken("events out of frame order");
        lastFrame = e.frame;
        switch (e.kind) {
            case ScriptEvent::KeyDown:
            case ScriptEvent::KeyUp:
            case ScriptEvent::KeyTap:
                if (e.code < 0 || e.code >= zavok::kKeyCount) Broken("a key out of range");
                break;
            case ScriptEvent::JoyButton:
                if (e.code < 0 || e.code >= zavok::kJoyButtons) Broken("a joypad button out of range");
                break;
            case ScriptEvent::JoyAxis:
                if (e.code < 0 || e.code > 1) Broken("a joypad axis out of range");
                if (!(e.value >= -1.0f && e.value <= 1.0f)) Broken("an axis reading out of -1..1");
                break;
            case ScriptEvent::Click:
            case ScriptEvent::Quit: break;
        }
        zavok::ApplyEvent(e, pf);
    }

    for (std::size_t i = 0; i < script.hashes.size(); ++i) {
        if (i > 0 && script.hashes[i].frame <= script.hashes[i - 1].frame) Broken("hash lines out of order");
        if (script.hashes[i].frame < 1 || script.hashes[i].frame > script.lastFrame) Broken("a hash past the last frame");
    }
    for (const ScriptEvent& e : script.events)
        if (e.frame > script.lastFrame) Broken("an event past the last frame");
    if (script.end && script.end->frame != script.lastFrame) Broken("the end line is not the last frame");
    const auto sameEnd = [](const zavok::InputScript& a, const zavok::InputScript& b) {
        return a.end.has_value() == b.end.has_value() &&
               (!a.end || (a.end->frame == b.end->frame && a.end->hash == b.end->hash));
    };
    if (isReplay) {
        if (!replay.replay || !replay.seed || replay.events.size() != script.events.size() ||
            replay.hashes.size() != script.hashes.size() || replay.best != script.best || !sameEnd(replay, script))
            Broken("the replay reader and the script reader disagree");
        return 0;
    }
    if (script.replay) return 0;

    zavok::InputScript again;
    if (!zavok::ParseInputScript(Write(script), again, error)) Broken("its own events written out are refused");
    if (again.seed != script.seed || again.events.size() != script.events.size() ||
        again.hashes.size() != script.hashes.size() || !sameEnd(again, script))
        Broken("written out, it reads back other");
    for (std::size_t i = 0; i < script.hashes.size(); ++i)
        if (again.hashes[i].frame != script.hashes[i].frame || again.hashes[i].hash != script.hashes[i].hash)
            Broken("a hash line written out reads back other");
    for (std::size_t i = 0; i < script.events.size(); ++i)
        if (!Same(again.events[i], script.events[i])) Broken("an event written out reads back other");
    return 0;
}
