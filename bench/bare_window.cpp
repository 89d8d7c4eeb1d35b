// A bare SDL window with the game's renderer settings: opens, clears, presents
// one frame and prints the wall-clock time of that first present, so the
// start-up of the real game can be compared with what SDL itself costs; then
// presents for a second and prints its peak memory.
//
//   bare_window [SCALE] [--sprite]
//
// The window is 320x240 times SCALE (default 2). With --sprite each frame
// also draws one 16x16 picture with alpha blending: the least that any game
// draws, and what makes the software renderer build its first pixel
// program (some 17 MiB of compiler code and memory that a window that only
// clears never touches).
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::atoi(argv[1]) : 2;
    const bool sprite = argc > 2 && std::strcmp(argv[2], "--sprite") == 0;
    if (scale < 1 || scale > 16 || argc > 3 || (argc == 3 && !sprite)) {
        std::fprintf(stderr, "usage: bare_window [SCALE 1-16] [--sprite]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320 * scale, 240 * scale, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(r, 320, 240);
    SDL_Texture* picture = nullptr;
    if (sprite) {
        std::vector<Uint8> pixels(16 * 16 * 4, 255);
        picture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 16, 16);
        if (!picture || SDL_UpdateTexture(picture, nullptr, pixels.data(), 16 * 4) != 0) {
            std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
            return 1;
        }
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect where{152, 112, 16, 16};
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (picture) SDL_RenderCopy(r, picture, nullptr, &where);
    SDL_RenderPresent(r);
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::printf("first-present %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    // A second of presents at 60 Hz, so that the peak memory is the running one.
    for (int i = 0; i < 60; ++i) {
        SDL_RenderClear(r);
        if (picture) SDL_RenderCopy(r, picture, nullptr, &where);
        SDL_RenderPresent(r);
        SDL_Delay(16);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak-rss-kib %ld\n", ru.ru_maxrss);
    if (picture) SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
