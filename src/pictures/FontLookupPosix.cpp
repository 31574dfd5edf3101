// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/FontLookup.h"

#include "pictures/FontconfigCalls.h"

namespace qw {

std::unique_lock<std::mutex> TakeTurnAtTheFonts() {
    return {};
}

void ReleaseFontLookup() noexcept {
    try {
        Fontconfig().FcFini();
    } catch (...) {
        // fontconfig never opened: nothing to hand back
    }
}

} // namespace qw
