/*
 * Asks the X server directly for a window's size, leaving w and h untouched whenever it returns
 * false.
 */
#include "platform/sdl/window_size.h"

#include <SDL_syswm.h>

namespace zavok {

bool RealWindowSize(SDL_Window* window, int& w, int& h) {
    if (!window) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to learn the struct's layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 && a.height > 0) {
            w = a.width;
            h = a.height;
            return true;
        }
    }
#else
    (void)w;
    (void)h;
#endif
    return false;
}

}  // namespace zavok
