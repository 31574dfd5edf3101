// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// JPEG pictures through libjpeg-turbo: baseline, progressive, arithmetic, greyscale, CMYK.
#include "pictures/Raster.h"
#include "system/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qw {

// Decodes a whole JPEG file held in memory to opaque 0xAARRGGBB. CMYK and YCCK pictures are
// converted to RGB (Adobe's inverted CMYK included). A truncated file is an error, not a partly
// grey picture. Throws qw::Exception "JPEG error #<libjpeg message code>" or "Picture is too
// large (WxH)".
Raster DecodeJpeg(std::span<const uint8_t> data);

// The same, holding only the rectangles that `keep` names for the picture's size (clipped to
// it, apart from each other). Every row is decoded all the same, so the same files fail.
PartialRaster DecodeJpegParts(std::span<const uint8_t> data,
                              std::vector<Rect> (*keep)(int width, int height));

} // namespace qw
