// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/Cpus.h"

#include <sched.h>
#include <thread>

namespace qw {

// Counts the CPUs in the calling thread's affinity mask; where that call fails, the hardware count
// stands in, or 1 if unknown.
int UsableCpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? int(online) : 1;
}

} // namespace qw
