// A bare SDL window with the game's renderer settings: opens, clears, presents
// one frame and prints the wall-clock time of that first present, so the
// start-up of the real game can be compared with what SDL itself costs; then
// presents for a second and prints its peak memory.
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

int main() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(r, 320, 240);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::printf("first-present %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    // A second of presents at 60 Hz, so that the peak memory is the running one.
    for (int i = 0; i < 60; ++i) {
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        SDL_Delay(16);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak-rss-kib %ld\n", ru.ru_maxrss);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
