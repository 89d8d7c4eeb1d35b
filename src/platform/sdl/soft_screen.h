// The window drawn without OpenGL: SDL's software renderer draws the 320 x
// 240 picture into a surface of our own, and each frame the finished picture
// is scaled by a whole factor straight into the window's surface. The black
// borders around it are filled only when the window's surface is new (made,
// resized, uncovered); otherwise only the picture's part of the window is
// handed to the display.
#pragma once
#include <SDL.h>

#include "platform/sdl/soft_draw.h"

namespace zavok {

class SoftScreen {
public:
    SoftScreen() = default;
    ~SoftScreen() { Close(); }
    SoftScreen(const SoftScreen&) = delete;
    SoftScreen& operator=(const SoftScreen&) = delete;

    // The picture's surface and the renderer that draws into it (owned by
    // the caller, and destroyed before Close). Null with SDL's error set.
    SDL_Renderer* Open(int width, int height);
    void Close();

    // The picture's pixels, for drawing on the processor; SDL's renderer
    // must have finished what it was given (SDL_RenderFlush).
    PixelView Pixels() const;
    // The window's surface must be drawn whole at the next present.
    void Invalidate() { stale_ = true; }
    // The picture, scaled and centred, shown in the window; `realW` x
    // `realH` is the part of the window's surface that is really on the
    // screen. False when the window has no surface.
    bool Present(SDL_Window* window, int realW, int realH);

private:
    SDL_Surface* picture_ = nullptr;
    SDL_Surface* last_ = nullptr;  // the window's surface at the last present
    int lastW_ = 0, lastH_ = 0, lastRealW_ = 0, lastRealH_ = 0;
    bool stale_ = true;
};

}  // namespace zavok
