// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qw {

void LowerThisThreadPriority() noexcept {
    // On Linux a nice value belongs to a thread, named by its own id.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
}

} // namespace qw
