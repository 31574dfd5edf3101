// SPDX-License-Identifier: GPL-2.0-or-later
// The anchor of the start-up figure: a minimal SDL program that opens the same 1024x768
// borderless window on the same path (window surface, no GL), presents one frame and waits to be
// closed. It reports when that frame went out in the form the magazine's start-up trace uses.
//   cc -O2 minimal_sdl.c $(pkg-config --cflags --libs sdl2)
// With -DREPORT_AT_MAIN it reports on entering main (bench/wine-first-frame.py).
#include <SDL.h>
#include <stdio.h>
#include <time.h>

static void report(long long mode_switch_ns) {
    struct timespec now, cpu;
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    fprintf(stderr, "first-frame-realtime-ns %lld mode-switch-ns %lld cpu-ns %lld\n",
            (long long)now.tv_sec * 1000000000 + now.tv_nsec, mode_switch_ns,
            (long long)cpu.tv_sec * 1000000000 + cpu.tv_nsec);
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
#ifdef REPORT_AT_MAIN
    // Built so, it reports on entering main instead: what the system takes to start a process
    // with SDL's libraries loaded, before SDL does anything (SDL stays linked: the compiler
    // cannot tell that the rest is never run).
    report(0);
    if (argc < 1000)
        return 0;
#endif
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1024, 768, SDL_WINDOW_BORDERLESS);
    if (!window)
        return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return 1;
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 16, 32, 64));
    SDL_UpdateWindowSurface(window);
    report(0);
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT)
            break;
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
