// The size a window really has on the screen. SDL's own idea of it can be
// wrong: on an X server without a window manager a full-screen request
// changes nothing, yet SDL takes the window for the size of the whole screen
// (and a picture drawn for that size shows only its corner).
#pragma once
#include <SDL.h>

namespace zavok {

// The window's size as the display server has it. False where the server
// cannot be asked (not X11): SDL's own size is then the one to go by.
bool RealWindowSize(SDL_Window* window, int& w, int& h);

}  // namespace zavok
