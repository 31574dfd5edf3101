#include "pictures/RasterStorage.h"

#include <cstdint>
#include <sys/mman.h>

namespace qw {

void ReserveRaster(Raster& raster, int width, int height) {
    raster.width = width;
    raster.height = height;
    raster.pixels.clear();
    raster.pixels.reserve(size_t(width) * size_t(height));
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    auto begin = reinterpret_cast<uintptr_t>(raster.pixels.data());
    uintptr_t end = begin + raster.pixels.capacity() * sizeof(uint32_t);
    uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1), last = end & ~(kHugePage - 1);
    // Only whole huge pages inside the buffer; a refusal just leaves ordinary pages.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace qw
