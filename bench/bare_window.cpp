// A bare SDL window with the game's renderer settings: opens, clears, presents
// one frame and prints the wall-clock time of that first present, so the
// start-up of the real game can be compared with what SDL itself costs; then
// presents for a few seconds and prints its memory.
//
//   bare_window [SCALE] [--sprite] [--software] [--seconds N]
//
// The window is 320x240 times SCALE (default 2). With --sprite each frame
// also draws one 16x16 picture with alpha blending: the least that any game
// draws, and what makes OpenGL's software rasteriser build its first pixel
// program (some 17 MiB of compiler code and memory that a window that only
// clears never touches). With --software SDL's software renderer draws on
// the window's own surface and OpenGL is never loaded, as the game does on
// a machine without a graphics chip. Memory, in KiB: peak-rss-kib (the peak
// resident size), rss-anon-kib (anonymous memory resident at the end), and
// cpu-percent (all threads, over the presents).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

long StatusKib(const char* name) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

double Seconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 2, seconds = 1;
    bool sprite = false, software = false, ok = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sprite") == 0) sprite = true;
        else if (std::strcmp(argv[i], "--software") == 0) software = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (i == 1) scale = std::atoi(argv[i]);
        else ok = false;
    }
    if (!ok || scale < 1 || scale > 16 || seconds < 1) {
        std::fprintf(stderr, "usage: bare_window [SCALE 1-16] [--sprite] [--software] [--seconds N]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, software ? "software" : "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320 * scale, 240 * scale,
                                     software ? 0 : SDL_WINDOW_OPENGL);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) : nullptr;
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
    // Presents at 60 Hz, so that the memory is the running one.
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < 60 * seconds; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderClear(r);
        if (picture) SDL_RenderCopy(r, picture, nullptr, &where);
        SDL_RenderPresent(r);
        SDL_Delay(16);
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("peak-rss-kib %ld\n", StatusKib("VmHWM"));
    std::printf("rss-anon-kib %ld\n", StatusKib("RssAnon"));
    std::printf("cpu-percent %.2f\n", 100.0 * cpu / wall);
    if (picture) SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
