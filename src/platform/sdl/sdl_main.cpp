#include "platform/sdl/sdl_main.h"

#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_platform.h"
#include "shell/game.h"

namespace zavok {

int RunSdl(int argc, char** argv, int displayDepth) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: %s\n", argv[0]);
            return 0;
        }
        std::fprintf(stderr, "zavok: unknown option '%s'\n", argv[i]);
        return 2;
    }

    SdlPlatform platform;
    if (!platform.Init()) {
        std::fprintf(stderr, "zavok: %s\n", platform.Error().c_str());
        return 1;
    }
    Game game(platform, GameOptions{displayDepth, {}});
    if (!game.Startup()) {
        // A missing picture has been reported by the start-up itself.
        if (!platform.Error().empty()) std::fprintf(stderr, "zavok: %s\n", platform.Error().c_str());
        return 1;
    }
    while (platform.PumpEvents(), game.Step()) {
    }
    return game.exitStatus;
}

}  // namespace zavok
