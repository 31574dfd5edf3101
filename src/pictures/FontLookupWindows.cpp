// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/FontLookup.h"

namespace qw {

std::unique_lock<std::mutex> TakeTurnAtTheFonts() {
    static std::mutex turn;
    return std::unique_lock(turn);
}

void ReleaseFontLookup() noexcept {
    // GDI's fonts belong to the system.
}

} // namespace qw
