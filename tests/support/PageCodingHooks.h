// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Holds the coding of pages in the background back until released (or until its page goes), as
// a busy machine may; or makes it fail at once, as when memory runs out.
#include "pictures/CodedRaster.h"

#include <atomic>
#include <chrono>
#include <future>
#include <new>

namespace qw::testing {

class BackgroundHooks {
public:
    enum Kind { Free, HeldBack, OutOfMemory, AllOutOfMemory };
    explicit BackgroundHooks(Kind kind) {
        PageCodingHooks hooks;
        std::shared_future<void> released = m_released.get_future().share();
        if (kind == HeldBack)
            hooks.backgroundStart = [released](const std::atomic<bool>& stop) {
                while (released.wait_for(std::chrono::milliseconds(1)) !=
                           std::future_status::ready &&
                       !stop.load())
                    ;
            };
        if (kind == OutOfMemory || kind == AllOutOfMemory)
            hooks.backgroundStart = [](const std::atomic<bool>&) { throw std::bad_alloc(); };
        hooks.readersOutOfMemory = kind == AllOutOfMemory;
        SetPageCodingHooksForTesting(std::move(hooks));
    }
    ~BackgroundHooks() {
        m_released.set_value();
        SetPageCodingHooksForTesting({});
    }
    BackgroundHooks(const BackgroundHooks&) = delete;
    BackgroundHooks& operator=(const BackgroundHooks&) = delete;

private:
    std::promise<void> m_released;
};

} // namespace qw::testing
