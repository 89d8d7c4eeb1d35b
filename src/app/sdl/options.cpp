#include "app/sdl/options.h"

#include <charconv>
#include <string_view>

#include "app/command_line.h"

namespace zavok {

namespace {

bool ParseScale(std::string_view v, int& out) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > kMaxScale) return false;
    out = n;
    return true;
}

bool ParseFrame(std::string_view v, std::int64_t& out) {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 1) return false;
    out = n;
    return true;
}

}  // namespace

bool ParseSdlOptions(int argc, const char* const* argv, SdlOptions& out, std::string& error) {
    out = SdlOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (OptionsEnd(i, argc, argv, error)) {
            if (error.empty()) break;
            return false;
        }
        // "--name=value" is the same as "--name value".
        std::string_view inlineValue;
        bool hasInline = false;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInline = true;
            }
        }
        const auto value = [&](std::string_view& v) {
            if (hasInline) {
                v = inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = "option '" + std::string(arg) + "' needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const auto noValue = [&] {
            if (!hasInline) return true;
            error = "option '" + std::string(arg) + "' takes no value";
            return false;
        };

        std::string_view v;
        if (arg == "-h" || arg == "--help") {
            if (!noValue()) return false;
            out.help = true;
        } else if (arg == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (arg == "--fullscreen") {
            if (!noValue()) return false;
            out.display = DisplayChoice::Fullscreen;
        } else if (arg == "--window") {
            if (!noValue()) return false;
            out.display = DisplayChoice::Window;
        } else if (arg == "--verbose") {
            if (!noValue()) return false;
            out.verbose = true;
        } else if (arg == "--renderer") {
            if (!value(v)) return false;
            if (!ParseRendererChoice(v, out.renderer)) {
                error = "--renderer needs auto, opengl or software, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--no-autopause") {
            if (!noValue()) return false;
            out.autopause = false;
        } else if (arg == "--reduce-flashing") {
            if (!noValue()) return false;
            out.reduceFlashing = true;
        } else if (arg == "--scale") {
            if (!value(v)) return false;
            if (!ParseScale(v, out.scale)) {
                error = "--scale needs a whole number from 1 to " + std::to_string(kMaxScale) + ", not '" +
                        std::string(v) + "'";
                return false;
            }
        } else if (arg == "--screenshot-at") {
            if (!value(v)) return false;
            std::int64_t frame = 0;
            if (!ParseFrame(v, frame)) {
                error = "--screenshot-at needs a frame number from 1, not '" + std::string(v) + "'";
                return false;
            }
            out.screenshotFrames.push_back(frame);
        } else if (arg == "--data-dir" || arg == "--record" || arg == "--replay") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "option '" + std::string(arg) + "' needs a value";
                return false;
            }
            (arg == "--data-dir" ? out.dataDir : arg == "--record" ? out.recordPath : out.replayPath) = v;
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
    }
    if (!out.recordPath.empty() && !out.replayPath.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    return true;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]...\n"
           "A small horizontally scrolling shoot-'em-up.\n"
           "\n"
           "Options:\n"
           "  --scale N         open the window at N times 320 x 240 (1 to " +
           std::to_string(kMaxScale) +
           ")\n"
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
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit (with --verbose: and the renderer)\n"
           "\n"
           "Controls:\n"
           "  arrow keys        fly (joypad: stick or d-pad)\n"
           "  Space             fire (joypad: B)\n"
           "  Up, Down, Enter   menus (joypad: X confirms on the title)\n"
           "  Esc               give up; quit from the title\n"
           "  Pause             pause and go on\n"
           "  F11, Alt+Enter    switch between window and full screen\n"
           "  F12               save a screenshot (pictures folder, else the home folder)\n";
}

}  // namespace zavok
