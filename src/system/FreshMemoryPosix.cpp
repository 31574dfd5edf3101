// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FreshMemory.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14 and later; older kernels refuse it
#endif

namespace qw {

// Huge pages are advised first, so that the populating call can fault the range in with them. Both
// results are ignored: where the kernel refuses, pages come as they are touched.
void PrepareFreshMemory(void* begin, size_t bytes) {
    constexpr uintptr_t kPage = 4096, kHugePage = uintptr_t(2) << 20;
    const auto start = reinterpret_cast<uintptr_t>(begin), end = start + bytes;
    // Whole pages only: the neighbours may belong to other blocks of the heap.
    const uintptr_t firstHuge = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t lastHuge = end & ~(kHugePage - 1);
    // With start 0x201000 and 0x400000 bytes, firstHuge is 0x400000 and lastHuge 0x600000: one
    // huge page is advised. In a small block lastHuge can lie below firstHuge, and the unsigned
    // difference would wrap without this test.
    if (lastHuge > firstHuge)
        madvise(reinterpret_cast<void*>(firstHuge), lastHuge - firstHuge, MADV_HUGEPAGE);
    const uintptr_t first = (start + kPage - 1) & ~(kPage - 1), last = end & ~(kPage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void* MapFreshMemory(size_t bytes) {
    // mmap refuses a length of zero, which would end in bad_alloc; an empty request gets null
    // instead, which UnmapFreshMemory accepts.
    if (bytes == 0)
        return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    PrepareFreshMemory(p, bytes);
    return p;
}

void UnmapFreshMemory(void* begin, size_t bytes) noexcept {
    if (begin != nullptr && bytes != 0)
        munmap(begin, bytes);
}

// Returns null on failure, where MapFreshMemory throws. An alignment of 0 selects malloc;
// std::free takes blocks of either kind.
void* AllocateHeapBlock(size_t bytes, size_t alignment) noexcept {
    return alignment ? std::aligned_alloc(alignment, bytes) : std::malloc(bytes);
}

void FreeHeapBlock(void* block) noexcept {
    std::free(block);
}

void AdviseHugePages(void* begin, size_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    auto start = reinterpret_cast<uintptr_t>(begin);
    uintptr_t end = start + bytes;
    uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1), last = end & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void ReleaseFilePages(const void* begin, size_t bytes) noexcept {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t end = start + bytes;
    // Only whole pages inside: the neighbours may still be in use.
    const uintptr_t first = (start + page - 1) & ~(page - 1), last = end & ~(page - 1);
    // After this the next access to a page of a file mapping brings its contents from the file
    // again.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace qw
