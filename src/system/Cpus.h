// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How many processors this process may run on: its affinity mask, which task sets and cgroup
// CPU sets narrow down, not every processor of the machine.

namespace qw {

// At least 1.
int UsableCpuCount();

} // namespace qw
