// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/WakeSignal.h"

#include <windows.h>

namespace qw {

// Holds wakes in a semaphore that starts at zero, so a Post that comes before Wait makes that Wait
// return at once instead of being lost.
struct WakeSignal::Impl {
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr);
};

WakeSignal::WakeSignal() : m_impl(std::make_unique<Impl>()) {}

WakeSignal::~WakeSignal() {
    CloseHandle(m_impl->semaphore);
}

void WakeSignal::Post() noexcept {
    ReleaseSemaphore(m_impl->semaphore, 1, nullptr);
}

void WakeSignal::Wait(long ms) noexcept {
    WaitForSingleObject(m_impl->semaphore, ms < 0 ? INFINITE : DWORD(ms));
}

} // namespace qw
