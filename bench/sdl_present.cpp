// SPDX-License-Identifier: GPL-2.0-or-later
// What presenting a frame costs on this machine's display (run under X, e.g. Xvfb): an SDL
// renderer's texture upload and present, against the window surface path that sends only
// changed rectangles. Prints CPU microseconds per present (process CPU time, all threads).
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Only differences between two readings mean anything. Time spent asleep or waiting inside a
// present is not counted, since the clock advances only while the process is running.
double CpuMicros() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Calls f n + 1 times and averages the last n, so one-time costs such as first-use allocation stay
// out of the figure. n must not be zero.
template <class F> double PerCall(int n, F&& f) {
    f(); // warm up
    double start = CpuMicros();
    for (int i = 0; i < n; ++i)
        f();
    return (CpuMicros() - start) / n;
}

} // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 2;
    }
    std::vector<uint32_t> frame(1024 * 768);
    // The multiplier scatters the colour bits so neighbouring pixels differ; the OR forces alpha
    // to 255.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    const int n = 100;

    SDL_Window* w1 = SDL_CreateWindow("r", 0, 0, 1024, 768, SDL_WINDOW_BORDERLESS);
    SDL_Renderer* r = SDL_CreateRenderer(w1, -1, 0);
    SDL_Texture* t =
        r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1024, 768)
          : nullptr;
    // -1 is printed for both figures when no renderer or texture could be made.
    double rendererFull = -1, rendererSmall = -1;
    if (t) {
        rendererFull = PerCall(n, [&] {
            SDL_UpdateTexture(t, nullptr, frame.data(), 1024 * 4);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
        });
        SDL_Rect small{278, 160, 63, 13};
        rendererSmall = PerCall(n, [&] {
            // The source pointer starts at the rectangle's first pixel, index 160 * 1024 + 278 =
            // 164118, but the pitch stays a whole frame row so each of the 13 rows lands 1024
            // pixels further on.
            SDL_UpdateTexture(t, &small, &frame[160 * 1024 + 278], 1024 * 4);
            // The whole texture is drawn again even here, so only the upload shrinks.
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
        });
        SDL_RendererInfo info;
        SDL_GetRendererInfo(r, &info);
        std::printf("renderer: %s\n", info.name);
    }
    // This also frees the texture.
    if (r)
        SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w1);

    // Must be set before the window surface is first requested, or SDL may back it with a renderer
    // texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* w2 = SDL_CreateWindow("s", 0, 0, 1024, 768, SDL_WINDOW_BORDERLESS);
    SDL_Surface* s = SDL_GetWindowSurface(w2);
    // Goes row by row because the surface's pitch may be wider than the frame's 4096 bytes.
    auto copyRect = [&](const SDL_Rect& rc) {
        for (int y = rc.y; y < rc.y + rc.h; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + rc.x * 4,
                        &frame[size_t(y) * 1024 + rc.x], size_t(rc.w) * 4);
    };
    SDL_Rect all{0, 0, 1024, 768}, small{278, 160, 63, 13};
    double surfaceFull = PerCall(n, [&] {
        copyRect(all);
        SDL_UpdateWindowSurfaceRects(w2, &all, 1);
    });
    double surfaceSmall = PerCall(n, [&] {
        copyRect(small);
        SDL_UpdateWindowSurfaceRects(w2, &small, 1);
    });
    SDL_DestroyWindow(w2);
    SDL_Quit();

    std::printf("%-44s %10s\n", "present (CPU us per call)", "us");
    std::printf("%-44s %10.1f\n", "renderer: full frame upload + present", rendererFull);
    std::printf("%-44s %10.1f\n", "renderer: 63x13 upload + present", rendererSmall);
    std::printf("%-44s %10.1f\n", "window surface: full frame", surfaceFull);
    std::printf("%-44s %10.1f\n", "window surface: 63x13 rectangle", surfaceSmall);
    return 0;
}
