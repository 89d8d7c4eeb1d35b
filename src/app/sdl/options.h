// The command line of the windowed and full-screen programs. Free of SDL so
// that it can be checked on its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/renderer_choice.h"

namespace zavok {

enum class DisplayChoice { Build, Window, Fullscreen };

struct SdlOptions {
    int scale = 0;  // window size as a multiple of 320 x 240; 0: what fits the desktop
    DisplayChoice display = DisplayChoice::Build;
    std::string dataDir;     // made the working directory before start-up
    bool autopause = true;   // pause when the window loses the focus
    bool reduceFlashing = false;  // the flickering sky drawn with one steady tint
    bool help = false, version = false;
    RendererChoice renderer = RendererChoice::Auto;
    bool verbose = false;    // the renderer chosen, named on stderr (with --version: on stdout)
    std::string recordPath;  // the game's input written to a file
    std::string replayPath;  // the game's input read back from one
    std::vector<std::int64_t> screenshotFrames;  // frames whose picture is saved as F12 saves it
    std::string statsPath;                       // what the window costs, written here at exit
    std::int64_t statsFirst = 0, statsLast = 0;  // a stretch of frames measured alone (0: none)
};

constexpr int kMaxScale = 16;

// Reads the arguments after the program name; "--" ends the options. False
// with `error` set (one line, without the program name) when an option is
// unknown, its value is missing or wrong, or an argument is not an option.
bool ParseSdlOptions(int argc, const char* const* argv, SdlOptions& out, std::string& error);

// The help text: usage, options and controls.
std::string UsageText(const std::string& program);

}  // namespace zavok
