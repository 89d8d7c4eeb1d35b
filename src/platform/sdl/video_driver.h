// Which of SDL's video drivers may show the game. Free of SDL so that it can
// be checked on its own.
#pragma once
#include <string>

namespace zavok {

// SDL falls back on its "offscreen" or "dummy" video driver when it reaches
// no display (DISPLAY unset, or naming no server): the game would then run
// unseen and never end. Those two are accepted only when SDL_VIDEODRIVER
// (`requested`, null when unset; a comma-separated list) names them. False,
// with a one-line message, when `chosen` is one of them and was not asked for.
bool VideoDriverShowsTheGame(const char* chosen, const char* requested, std::string& why);

}  // namespace zavok
