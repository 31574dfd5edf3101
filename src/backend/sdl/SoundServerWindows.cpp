// SPDX-License-Identifier: GPL-2.0-or-later
// Windows has no such sound server to ask.
#include "backend/sdl/SoundServer.h"

namespace qw {

bool SoundServerHasOutput() {
    return false;
}

} // namespace qw
