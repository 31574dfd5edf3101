// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Room for a decoded picture's pixels before any of them is written.
#include "pictures/Raster.h"

namespace qw {

// Gives the raster its size and reserves (without writing) room for all its pixels, which the
// decoder then appends row by row. Large rasters are backed by huge pages where the system
// allows it: filling tens of megabytes page by page costs more than decoding them.
void ReserveRaster(Raster& raster, int width, int height);

// Asks for huge pages over the whole huge pages inside [begin, begin + bytes); a refusal just
// leaves ordinary pages.
void AdviseHugePages(void* begin, size_t bytes);

} // namespace qw
