// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FreshMemory.h"

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14 and later; older kernels refuse it
#endif

namespace qw {

// Advises the kernel through madvise, whose results are ignored because a refusal only leaves
// pages to fault in later. MapFreshMemory runs this on each new mapping, and UnmapFreshMemory must
// get the same byte count to release it whole.
void PrepareFreshMemory(void* begin, size_t bytes) {
    constexpr uintptr_t kPage = 4096, kHugePage = uintptr_t(2) << 20;
    const auto start = reinterpret_cast<uintptr_t>(begin), end = start + bytes;
    // Whole pages only: the neighbours may belong to other blocks of the heap.
    const uintptr_t firstHuge = (start + kHugePage - 1) & ~(kHugePage - 1);
    // A block from 0x250000 to 0x7F0000 gets huge pages from 0x400000 to 0x600000.
    const uintptr_t lastHuge = end & ~(kHugePage - 1);
    if (lastHuge > firstHuge)
        madvise(reinterpret_cast<void*>(firstHuge), lastHuge - firstHuge, MADV_HUGEPAGE);
    const uintptr_t first = (start + kPage - 1) & ~(kPage - 1), last = end & ~(kPage - 1);
    // Must follow the huge-page advice: populating allocates the pages, so later advice would find
    // small ones already in place.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

std::vector<uint32_t> FreshPixels(size_t count, uint32_t fill) {
    std::vector<uint32_t> pixels;
    pixels.reserve(count);
    PrepareFreshMemory(pixels.data(), count * sizeof(uint32_t));
    pixels.assign(count, fill);
    return pixels;
}

} // namespace qw
