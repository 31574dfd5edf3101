// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/Platform.h"

#include <chrono>

namespace qw {

namespace {
// Holds the installed backend, which is not owned here, and answers clock and pointer queries
// without one.
Platform* g_platform = nullptr;
}

Platform* CurrentPlatform() {
    return g_platform;
}
void SetCurrentPlatform(Platform* platform) {
    g_platform = platform;
}

uint32_t GetTickCount() {
    if (g_platform)
        return g_platform->TickCount();
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so this clock also wraps, after about 49.7 days.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Point GetCursorPos() {
    return g_platform ? g_platform->CursorPos() : Point{};
}

} // namespace qw
