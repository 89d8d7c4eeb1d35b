// The scripted input of zavok-headless (and of replays): one event a line,
// "FRAME EVENT [ARGUMENTS]", blank lines and "#" lines skipped, an optional
// "# seed N" line giving the seed of the run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavok {

class Platform;

struct ScriptEvent {
    enum Kind : std::uint8_t { KeyDown, KeyUp, KeyTap, Click, JoyButton, JoyAxis, Quit };
    std::int64_t frame = 1;  // applied just before this frame runs (frames count from 1)
    Kind kind = KeyTap;
    int code = 0;        // key code, joypad button, or axis (0 x, 1 y)
    bool down = false;   // joypad button held or released
    float value = 0.0f;  // axis reading, -1..1
};

struct InputScript {
    std::optional<std::uint64_t> seed;  // from a "# seed N" line
    std::vector<ScriptEvent> events;    // by frame; file order within a frame
};

// Reads a whole script. False when a line cannot be read; the error then
// names the line, counted from 1 ("line 3: ...").
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error);

// Feeds one event to the platform's input.
void ApplyEvent(const ScriptEvent& e, Platform& pf);

}  // namespace zavok
