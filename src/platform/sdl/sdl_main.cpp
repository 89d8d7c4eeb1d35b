#include "platform/sdl/sdl_main.h"

namespace zavok {

int RunSdl(int, char**, int) { return 0; }

}  // namespace zavok
