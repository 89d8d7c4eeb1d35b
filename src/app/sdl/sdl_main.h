// The windowed (and full-screen) program.
#pragma once

namespace zavok {

int RunSdl(int argc, char** argv, int displayDepth);

}  // namespace zavok
