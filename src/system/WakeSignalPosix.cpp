// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/WakeSignal.h"

#include <cerrno>
#include <ctime>
#include <semaphore.h>

namespace qw {

// Keeps wakes as the count of a process-private semaphore: Post raises it, Wait lowers it or times
// out.
struct WakeSignal::Impl {
    sem_t semaphore{};
};

WakeSignal::WakeSignal() : m_impl(std::make_unique<Impl>()) {
    sem_init(&m_impl->semaphore, 0, 0);
}

WakeSignal::~WakeSignal() {
    sem_destroy(&m_impl->semaphore);
}

void WakeSignal::Post() noexcept {
    sem_post(&m_impl->semaphore);
}

void WakeSignal::Wait(long ms) noexcept {
    if (ms < 0) {
        while (sem_wait(&m_impl->semaphore) != 0 && errno == EINTR) {
        }
        return;
    }
    // The deadline is absolute, so retrying after a signal does not lengthen the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (ms % 1000) * 1'000'000;
    // tv_nsec must stay below one second: 1500 ms from 0.7 s gives 1,200,000,000 ns, carried over
    // as 2.2 s.
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000;
    }
    while (sem_clockwait(&m_impl->semaphore, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
    }
}

} // namespace qw
