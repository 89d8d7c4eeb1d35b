// What each part of a level frame costs the software renderer: the frame the
// game draws in play (into a 320x240 target: a clear, the sky and the rocks'
// layer twice each as they scroll, 70 small sprites, the 120 scanlines, then
// the copy into the window and the present), drawn as fast as it goes for
// 1,500 frames. Prints the process's CPU time per frame (every thread of
// Mesa's included) and the wall time per frame.
//
//   frame_parts [PART...]
//
// Parts change the frame:
//   whole-rocks   the rocks' layer drawn whole (not only its bottom strip)
//   sky-blended   the opaque sky drawn with blending
//   line-scanlines  the scanlines as 120 lines (not one rectangle through a
//                 one-pixel-wide texture)
//   no-scanlines, no-sky, no-rocks, no-sprites, no-window-copy  leave that out
// The game as it draws now is the frame with no part named; as it drew before
// its drawing was trimmed: whole-rocks sky-blended line-scanlines.
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

double ProcessCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

double Wall() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

SDL_Texture* Make(SDL_Renderer* r, int w, int h, const std::vector<Uint8>& rgba, SDL_BlendMode mode) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
    SDL_SetTextureBlendMode(t, mode);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::set<std::string> kParts = {"whole-rocks", "sky-blended", "line-scanlines", "no-scanlines",
                                                 "no-sky",      "no-rocks",    "no-sprites",     "no-window-copy"};
    std::set<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (!kParts.count(argv[i])) {
            std::fprintf(stderr, "frame_parts: unknown part %s\n", argv[i]);
            return 2;
        }
        parts.insert(argv[i]);
    }
    const auto has = [&](const char* p) { return parts.count(p) != 0; };

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "frame_parts: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("frame_parts", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240,
                                     SDL_WINDOW_OPENGL);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* target = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 320, 240) : nullptr;
    if (!target) {
        std::fprintf(stderr, "frame_parts: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);

    // A full-screen opaque sky; the rocks: the same size, solid only in the
    // bottom 24 rows, as the game's layer is.
    std::vector<Uint8> px(320 * 240 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<Uint8>(i % 251);
        px[i + 1] = 80;
        px[i + 2] = 200;
        px[i + 3] = 255;
    }
    SDL_Texture* sky = Make(r, 320, 240, px, has("sky-blended") ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i + 3] = (i / 4) / 320 >= 216 ? 255 : 0;
    SDL_Texture* rocks = Make(r, 320, 240, px, SDL_BLENDMODE_BLEND);
    std::vector<Uint8> sp(16 * 16 * 4, 200);
    for (std::size_t i = 3; i < sp.size(); i += 4) sp[i] = (i / 4) % 3 ? 255 : 0;
    SDL_Texture* sprite = Make(r, 16, 16, sp, SDL_BLENDMODE_BLEND);
    std::vector<Uint8> rowTexels(240 * 4, 255);
    for (int y = 0; y < 240; ++y) rowTexels[static_cast<std::size_t>(y * 4 + 3)] = y % 2 ? 0 : 255;
    SDL_Texture* rows = Make(r, 1, 240, rowTexels, SDL_BLENDMODE_BLEND);
    if (!sky || !rocks || !sprite || !rows) {
        std::fprintf(stderr, "frame_parts: %s\n", SDL_GetError());
        return 1;
    }

    constexpr int kWarm = 60, kFrames = 1500;
    double cpu0 = 0.0, wall0 = 0.0;
    for (int f = 0; f < kWarm + kFrames; ++f) {
        if (f == kWarm) {
            cpu0 = ProcessCpu();
            wall0 = Wall();
        }
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const float off = static_cast<float>(f % 320);
        if (!has("no-sky")) {
            const SDL_FRect a{off, 0, 320, 240}, b{off - 320, 0, 320, 240};
            SDL_RenderCopyF(r, sky, nullptr, &a);
            SDL_RenderCopyF(r, sky, nullptr, &b);
        }
        if (!has("no-rocks")) {
            const int top = has("whole-rocks") ? 0 : 216;
            const SDL_Rect src{0, top, 320, 240 - top};
            const SDL_FRect a{off, static_cast<float>(top), 320, static_cast<float>(240 - top)};
            const SDL_FRect b{off - 320, static_cast<float>(top), 320, static_cast<float>(240 - top)};
            SDL_RenderCopyF(r, rocks, &src, &a);
            SDL_RenderCopyF(r, rocks, &src, &b);
        }
        if (!has("no-sprites"))
            for (int i = 0; i < 70; ++i) {
                const SDL_FRect d{static_cast<float>((i * 37 + f) % 300), static_cast<float>((i * 53) % 220), 16, 16};
                SDL_RenderCopyF(r, sprite, nullptr, &d);
            }
        if (!has("no-scanlines")) {
            if (has("line-scanlines")) {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 26);
                for (int i = 0; i < 120; ++i) SDL_RenderDrawLineF(r, 0, 2.0f * i, 320, 2.0f * i);
            } else {
                SDL_SetTextureColorMod(rows, 0, 0, 0);
                SDL_SetTextureAlphaMod(rows, 26);
                const SDL_FRect d{0, 0, 321, 240};
                SDL_RenderCopyF(r, rows, nullptr, &d);
            }
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (!has("no-window-copy")) SDL_RenderCopy(r, target, nullptr, nullptr);
        SDL_RenderPresent(r);
    }
    const double cpu = ProcessCpu() - cpu0, wall = Wall() - wall0;
    std::printf("cpu_us_per_frame %.1f\nwall_us_per_frame %.1f\n", 1e6 * cpu / kFrames, 1e6 * wall / kFrames);
    SDL_DestroyTexture(rows);
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(rocks);
    SDL_DestroyTexture(sky);
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
