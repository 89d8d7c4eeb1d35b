/*
 * Owns a 32-bit picture surface that SDL's software renderer draws into, and shows it in the
 * window at each Present. Open makes both, Pixels lends the same memory for direct drawing, and
 * Present scales it into the window's surface. While stale_ is set, the next Present that has room
 * for the picture blackens the whole window surface and sends all of it to the display.
 */
#include "platform/sdl/soft_screen.h"

#include <algorithm>

#include "platform/sdl/letterbox.h"

namespace zavok {

SDL_Renderer* SoftScreen::Open(int width, int height) {
    Close();
    // The X server's own layout, so that the picture goes to the window
    // word for word.
    picture_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!picture_) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(picture_);
    if (!r) {
        SDL_FreeSurface(picture_);
        picture_ = nullptr;
    }
    stale_ = true;
    return r;
}

void SoftScreen::Close() {
    if (picture_) SDL_FreeSurface(picture_);
    picture_ = nullptr;
    last_ = nullptr;
}

PixelView SoftScreen::Pixels() const {
    if (!picture_) return {};
    return {static_cast<std::uint32_t*>(picture_->pixels), picture_->pitch / 4, picture_->w, picture_->h};
}

bool SoftScreen::Present(SDL_Window* window, int realW, int realH) {
    SDL_Surface* out = picture_ ? SDL_GetWindowSurface(window) : nullptr;
    if (!out) return false;
    // last_ is only compared as an address, never read through, because SDL may have freed that
    // surface since.
    if (out != last_ || out->w != lastW_ || out->h != lastH_ || realW != lastRealW_ || realH != lastRealH_) stale_ = true;
    last_ = out;
    lastW_ = out->w;
    lastH_ = out->h;
    lastRealW_ = realW;
    lastRealH_ = realH;
    const Letterbox b = FitPicture(std::min(realW, out->w), std::min(realH, out->h), picture_->w, picture_->h);
    // Nothing fits, so nothing is shown; stale_ stays as it is, and a pending border fill waits
    // for a later present.
    if (b.w <= 0 || b.h <= 0) return true;
    if (stale_) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    const SDL_Rect where{b.x, b.y, b.w, b.h};
    if (b.scale >= 1 && out->format->format == picture_->format->format) {
        if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
        auto* pixels = static_cast<std::uint32_t*>(out->pixels);
        const int pitch = out->pitch / 4;
        ScaleUp(static_cast<const std::uint32_t*>(picture_->pixels), picture_->pitch / 4, picture_->w, picture_->h,
                b.scale, pixels + static_cast<std::ptrdiff_t>(b.y) * pitch + b.x, pitch);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    } else {
        // Another layout, or a window smaller than the picture: SDL's own
        // (nearest-pixel) scaling.
        SDL_Rect to = where;
        // SDL_BlitScaled writes the clipped rectangle back into its last argument, so a copy goes
        // in and `where` stays intact for the update below.
        SDL_BlitScaled(picture_, nullptr, out, &to);
    }
    const bool whole = stale_;
    stale_ = false;
    return (whole ? SDL_UpdateWindowSurface(window) : SDL_UpdateWindowSurfaceRects(window, &where, 1)) == 0;
}

}  // namespace zavok
