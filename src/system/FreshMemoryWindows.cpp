// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FreshMemory.h"

#include <windows.h>

#include <malloc.h>

namespace qw {

void PrepareFreshMemory(void*, size_t) {
    // Windows has no call that faults a range in ahead at once for memory of the heap: pages
    // come as they are touched.
}

void* MapFreshMemory(size_t bytes) {
    if (bytes == 0)
        return nullptr;
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void UnmapFreshMemory(void* begin, size_t) noexcept {
    if (begin != nullptr)
        VirtualFree(begin, 0, MEM_RELEASE);
}

// Windows' C library frees aligned blocks apart from others: every block is an aligned one.
void* AllocateHeapBlock(size_t bytes, size_t alignment) noexcept {
    return _aligned_malloc(bytes, alignment ? alignment : 16);
}

void FreeHeapBlock(void* block) noexcept {
    _aligned_free(block);
}

void AdviseHugePages(void*, size_t) {
    // Large pages need a privilege that readers' accounts do not have.
}

void ReleaseFilePages(const void*, size_t) noexcept {
    // The program file's pages are shared with the system's file cache, which trims them itself.
}

} // namespace qw
