// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/Cpus.h"

#include <windows.h>

#include <bit>
#include <cstdint>

namespace qw {

// Counts the set bits of the process's affinity mask; a failed call or a zero mask gives 1.
int UsableCpuCount() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(uint64_t(process));
    return 1;
}

} // namespace qw
