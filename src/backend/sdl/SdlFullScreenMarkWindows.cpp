// SPDX-License-Identifier: GPL-2.0-or-later
#include "backend/sdl/SdlFullScreenMark.h"

namespace qw {

bool MarkFullScreenBeforeMap(SDL_Window*) {
    return false; // Windows has no window manager to tell: SDL's own request is immediate
}

} // namespace qw
