/*
 * Reads the command line into an options struct and builds the help text. Parsing first registers
 * a handler for each option and then runs them all in one call; the handlers write straight into
 * the caller's struct. A value handler answers with an error text, and an empty one means the
 * value was taken. The help draws its lists of actions and keys from the bindings, so those follow
 * the tables there.
 */
#include "app/sdl/options.h"

#include <sstream>
#include <string_view>

#include "app/command_line.h"
#include "app/sdl/bindings.h"

namespace zavok {

namespace {

// "FIRST:LAST", two frame numbers from 1, the first no later than the last.
bool ParseStretch(std::string_view v, std::int64_t& first, std::int64_t& last) {
    // "10:20" gives 10 and 20. "20:10", "0:5" and a value without a colon are refused; "7:7" is a
    // stretch of one frame. The outputs may already be written when the answer is false, so
    // callers must go by the answer.
    const auto colon = v.find(':');
    if (colon == std::string_view::npos) return false;
    return WholeNumber(v.substr(0, colon), first) && WholeNumber(v.substr(colon + 1), last) && first >= 1 &&
           first <= last;
}

// Words after a heading, broken into lines of at most 79 columns, the
// lines after the first indented.
std::string Wrapped(const std::string& heading, const std::string& words) {
    std::string out = heading, word;
    // The heading takes up columns of the first line, so counting starts after it: "Keys:" leaves
    // the column at 5.
    std::size_t column = heading.size();
    std::istringstream in(words);
    while (in >> word) {
        // The 1 is the space before the word. At column 70 a word of 8 letters ends at 79 and
        // stays, while one of 9 starts a new line. A word too long for any line is not split.
        if (column + 1 + word.size() > 79) {
            out += "\n  ";
            // The two blanks of the indent are counted and already part the word from the margin,
            // so no further space is added on this path.
            column = 2;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out + "\n";
}

}  // namespace

bool ParseSdlOptions(int argc, const char* const* argv, SdlOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier use of the struct survives. After a
    // failed parse it may be partly filled.
    out = SdlOptions{};
    OptionParser p;
    p.Flag("-h, --help", out.help).Flag("--version", out.version).Flag("--verbose", out.verbose);
    // This and --window set the same field, so when both are given the handler that runs last
    // decides.
    p.Flag("--fullscreen", [&] { out.display = DisplayChoice::Fullscreen; });
    p.Flag("--window", [&] { out.display = DisplayChoice::Window; });
    p.Flag("--no-autopause", [&] { out.autopause = false; });
    p.Flag("--reduce-flashing", out.reduceFlashing);
    p.Value("--renderer", [&](std::string_view v) {
        return ParseRendererChoice(v, out.renderer) ? "" : WrongValue("--renderer", "auto, opengl or software", v);
    });
    p.Value("--scale", [&](std::string_view v) {
        // 0 is the default that stands for fitting the desktop and cannot be asked for here:
        // --scale 0 is an error, as is 17.
        const bool ok = WholeNumber(v, out.scale) && out.scale >= 1 && out.scale <= kMaxScale;
        return ok ? "" : WrongValue("--scale", "a whole number from 1 to " + std::to_string(kMaxScale), v);
    });
    p.Value("--screenshot-at", [&](std::string_view v) {
        std::int64_t frame = 0;
        if (!WholeNumber(v, frame) || frame < 1) return WrongValue("--screenshot-at", "a frame number from 1", v);
        // Appended, so repeating the option collects frames in the order they are handled, with
        // duplicates kept.
        out.screenshotFrames.push_back(frame);
        return std::string();
    });
    p.Text("--data-dir", out.dataDir).Text("--record", out.recordPath).Text("--replay", out.replayPath);
    p.Text("--stats", out.statsPath);
    p.Value("--stats-frames", [&](std::string_view v) {
        // Without this option both numbers stay 0, which no accepted stretch can produce, since
        // its first frame is at least 1.
        const bool ok = ParseStretch(v, out.statsFirst, out.statsLast);
        return ok ? "" : WrongValue("--stats-frames", "FIRST:LAST, frames from 1", v);
    });
    if (!p.Parse(argc, argv, error)) return false;
    // Checked once everything is parsed, so it does not matter which of the two options comes
    // first.
    if (!out.recordPath.empty() && !out.replayPath.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    return true;
}

std::string UsageText(const std::string& program) {
    std::string actions;
    // Taken from the action table, with a space before each name but the first: "up down left" and
    // so on. Wrapped breaks the list into lines later.
    for (std::size_t i = 0; i < kActionCount; ++i) actions += (i ? " " : "") + std::string(InfoOf(static_cast<PlayerAction>(i)).name);
    // The option texts are broken by hand to fit the terminal. Only the --scale line takes its
    // limit from kMaxScale; the range given for the settings file is plain text and has to be kept
    // in step by hand. The pad list at the end leaves out back, guide and start, because those
    // open the settings and serve no action.
    return "Usage: " + program +
           " [OPTION]...\n"
           "A small horizontally scrolling shoot-'em-up.\n"
           "\n"
           "Options:\n"
           "  --scale N         open the window at N times 320 x 240 (1 to " +
           std::to_string(kMaxScale) +
           "; at most\n"
           "                    what the desktop holds)\n"
           "  --fullscreen      start on the full screen\n"
           "  --window          start in a window\n"
           "  --data-dir DIR    keep the best score (Scores.dat) in DIR, made if missing;\n"
           "                    otherwise it is kept in the working directory\n"
           "  --no-autopause    keep playing when the window loses the focus\n"
           "  --reduce-flashing draw the sky that flickers red before the boss with one\n"
           "                    steady tint (for players sensitive to flashing lights)\n"
           "  --renderer NAME   draw with opengl, with software (SDL's own renderer), or\n"
           "                    auto: opengl when a graphics chip draws it (the default)\n"
           "  --verbose         name the renderer chosen on stderr\n"
           "  --record FILE     write the game's input to FILE\n"
           "  --replay FILE     play the input of FILE back\n"
           "  --screenshot-at N save a screenshot as F12 does after the Nth frame (counted\n"
           "                    from the start; may be given more than once)\n"
           "  --stats FILE      write what each frame cost the window to FILE at exit\n"
           "  --stats-frames FIRST:LAST\n"
           "                    with --stats: also the figures of frames FIRST to LAST\n"
           "                    alone; the game ends after frame LAST\n"
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit (with --verbose: and the renderer)\n"
           "\n"
           "Controls:\n"
           "  arrow keys        fly (joypad: stick or d-pad)\n"
           "  Space             fire (joypad: B)\n"
           "  Up, Down, Enter   menus (joypad: X confirms on the title)\n"
           "  Esc               give up; quit from the title\n"
           "  F1, Pause         the settings (the game waits under them; joypad: Start,\n"
           "                    Back): volumes, steady sky, full screen, scale, name, keys\n"
           "  F11, Alt+Enter    switch between window and full screen\n"
           "  F12               save a screenshot (pictures folder, else the home folder)\n"
           "\n"
           "Settings are kept in $XDG_CONFIG_HOME/zavok/settings.ini (else\n"
           "~/.config/zavok/settings.ini), lines of NAME = VALUE: music_volume and\n"
           "effects_volume (0 to 100), reduce_flashing and fullscreen (true or false),\n"
           "scale (1 to 16), name, bind.ACTION = KEY, KEY and pad.ACTION = BUTTON.\n"
           "Options given here win over the file.\n" +
           Wrapped("Actions:", actions) + Wrapped("Keys:", KeyNamesText()) +
           Wrapped("Pad buttons:", "a b x y leftstick rightstick leftshoulder rightshoulder, or a number");
}

}  // namespace zavok
