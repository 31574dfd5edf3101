// SPDX-License-Identifier: GPL-2.0-or-later
// Windows' video and sound drivers read nothing from the environment that start-up must set.
#include "backend/sdl/SdlPlatform.h"

#include <SDL.h>

namespace qw {

void SdlPlatform::PrepareEnvironment() {
    // The program has its own main rather than SDL's.
    SDL_SetMainReady();
}

} // namespace qw
