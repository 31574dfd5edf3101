// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Memory about to be written for the first time. Each fresh page costs a fault when it is first
// touched, which on virtual machines costs more than writing the page: a screen-sized buffer
// filled page by page takes about 10 ms. Asking the system for the pages at once, and for huge
// pages where it allows them, brings that down to a few milliseconds.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace qw {

// Asks for the pages of [begin, begin + bytes), which nothing has touched yet, in one go: huge
// pages over the whole huge pages inside, and every page made writable now. A system that
// refuses either simply leaves the pages to be faulted in as they are touched.
void PrepareFreshMemory(void* begin, size_t bytes);

// Memory of its own for a buffer that is written whole before it is read: mapped apart from the
// heap and prepared as above. Throws std::bad_alloc when the system has none.
void* MapFreshMemory(size_t bytes);
void UnmapFreshMemory(void* begin, size_t bytes) noexcept;

// A block of the heap aligned to `alignment` (a power of two; 0 for the heap's own), or null
// when there is no memory; given back with FreeHeapBlock whatever its alignment.
void* AllocateHeapBlock(size_t bytes, size_t alignment) noexcept;
void FreeHeapBlock(void* block) noexcept;

// Asks for huge pages over the whole huge pages inside [begin, begin + bytes); a refusal just
// leaves ordinary pages.
void AdviseHugePages(void* begin, size_t bytes);

// Gives back the memory behind the whole pages inside [begin, begin + bytes) of data the program
// file itself holds: a later read finds the same bytes, read from the file again. Where the
// system cannot do that, the pages stay.
void ReleaseFilePages(const void* begin, size_t bytes) noexcept;

// The allocator of such buffers. Elements made without a value are left as the system hands the
// memory over (zero bytes): the buffer's first writer fills them, so nothing writes them twice.
template <class T> class FreshAllocator {
public:
    using value_type = T;
    FreshAllocator() = default;
    template <class U> FreshAllocator(const FreshAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(MapFreshMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { UnmapFreshMemory(p, n * sizeof(T)); }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U> bool operator==(const FreshAllocator<U>&) const noexcept { return true; }
};

// Pixels in fresh memory, zero until written.
using FreshPixels = std::vector<uint32_t, FreshAllocator<uint32_t>>;

} // namespace qw
