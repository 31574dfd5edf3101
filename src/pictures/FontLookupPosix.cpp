// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/FontLookup.h"

#include "pictures/FontconfigCalls.h"

namespace qw {

void ReleaseFontLookup() noexcept {
    try {
        Fontconfig().FcFini();
    } catch (...) {
        // fontconfig never opened: nothing to hand back
    }
}

} // namespace qw
