#include "platform/headless/runner.h"

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace zavok {

int RunHeadless(int, char**) {
    HeadlessPlatform platform;
    Game game(platform);
    if (!game.Startup()) return 1;
    while (game.Step()) {}
    return game.exitStatus;
}

}  // namespace zavok
