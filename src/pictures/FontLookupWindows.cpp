// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/FontLookup.h"

namespace qw {

void ReleaseFontLookup() noexcept {
    // GDI's fonts belong to the system.
}

} // namespace qw
