// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Wall-clock nanoseconds, for the start-up trace that benchmarks read from another process.
#include <cstdint>
#include <ctime>

namespace qw {

inline int64_t RealtimeNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace qw
