// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/RasterStorage.h"

#include <cstdint>
#include <sys/mman.h>

namespace qw {

// Sizes a raster and allocates its pixel room in one go, asking for huge pages before any row is
// written; the vector stays empty until rows are appended.
void ReserveRaster(Raster& raster, int width, int height) {
    raster.width = width;
    raster.height = height;
    raster.pixels.clear();
    raster.pixels.reserve(size_t(width) * size_t(height));
    AdviseHugePages(raster.pixels.data(), raster.pixels.capacity() * sizeof(uint32_t));
}

void AdviseHugePages(void* begin, size_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    auto start = reinterpret_cast<uintptr_t>(begin);
    uintptr_t end = start + bytes;
    // Rounds inwards to 2 MiB: 3 to 9 MiB gives 4 to 8, while 1 to 3 leaves nothing.
    uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1), last = end & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace qw
