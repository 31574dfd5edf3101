// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ThreadPriority.h"

#include <windows.h>

namespace qw {

// Lowers the calling thread through its pseudo-handle, which needs no closing.
void LowerThisThreadPriority() noexcept {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

} // namespace qw
