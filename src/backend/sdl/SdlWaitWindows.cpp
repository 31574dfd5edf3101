// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlWait.h"

#include <SDL.h>

namespace qw {

// Windows' SDL reads its window messages in the wait itself and is woken by events other
// threads push: nothing is gained by waiting elsewhere, and pointer moves come as the system
// coalesces them.
bool WaitSdlEvent(SDL_Window*, SDL_Event& event, int timeoutMs, int) {
    if (timeoutMs < 0)
        return SDL_WaitEvent(&event) != 0;
    if (timeoutMs == 0)
        return SDL_PollEvent(&event) != 0;
    return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
}

} // namespace qw
