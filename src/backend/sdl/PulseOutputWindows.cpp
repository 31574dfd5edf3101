// SPDX-License-Identifier: GPL-2.0-or-later
// Windows has no such sound server: SDL's drivers play there.
#include "backend/sdl/PulseOutput.h"

namespace qw {

PulseOpened OpenPulseOutput() {
    return {};
}

} // namespace qw
