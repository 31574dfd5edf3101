// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Room for a decoded picture's pixels before any of them is written.
#include "pictures/Raster.h"
#include "system/FreshMemory.h" // AdviseHugePages

namespace qw {

// Gives the raster its size and reserves (without writing) room for all its pixels, which the
// decoder then appends row by row. Large rasters are backed by huge pages where the system
// allows it: filling tens of megabytes page by page costs more than decoding them.
void ReserveRaster(Raster& raster, int width, int height);

} // namespace qw
