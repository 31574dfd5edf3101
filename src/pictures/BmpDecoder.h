// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// BMP files: 1 to 32 bits per pixel, bit fields, RLE4 and RLE8, every header version.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>

namespace qw {

// Decodes a whole BMP file held in memory. 32-bit and 16-bit pictures keep alpha only when the
// header gives an alpha mask and some pixel uses it. Throws qw::Exception "Bitmap image is not
// valid" or "Picture is too large (WxH)".
Raster DecodeBmp(std::span<const uint8_t> data);

} // namespace qw
