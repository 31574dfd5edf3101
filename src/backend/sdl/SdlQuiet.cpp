// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlQuiet.h"

#include "system/LazyLibrary.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace qw {

namespace {

// ALSA's error handler type (snd_lib_error_handler_t), declared here so that no ALSA header or
// library is needed to build: the library is SDL's, opened by SDL when it starts that driver.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool WaylandReachable() {
    // libwayland names its socket under XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a path.
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

} // namespace

void SkipUnreachableWayland() {
    if (WaylandReachable() || SDL_GetHint(SDL_HINT_VIDEODRIVER))
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0)
            continue;
        others += (others.empty() ? "" : ",") + std::string(name);
    }
    if (!others.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

void QuietSoundDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "alsa") != 0)
        return;
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(
            SymbolIfLoaded("libasound.so.2", "snd_lib_error_set_handler")))
        set(&DropAlsaMessage);
}

} // namespace qw
