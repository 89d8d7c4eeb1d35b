// zavok-headless: the whole program without a window, driven by scripted
// input, printing the game's state after every frame as JSON Lines.
#pragma once

namespace zavok {

int RunHeadless(int argc, char** argv);

}  // namespace zavok
