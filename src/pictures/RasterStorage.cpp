// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/RasterStorage.h"

#include "system/FreshMemory.h"

namespace qw {

// Sets a raster's dimensions ahead of its pixels: the vector stays empty, so the huge-page advice
// goes by capacity, not size.
void ReserveRaster(Raster& raster, int width, int height) {
    raster.width = width;
    raster.height = height;
    raster.pixels.clear();
    raster.pixels.reserve(size_t(width) * size_t(height));
    AdviseHugePages(raster.pixels.data(), raster.pixels.capacity() * sizeof(uint32_t));
}

} // namespace qw
