// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// JPEG pictures through libjpeg-turbo: baseline, progressive, arithmetic, greyscale, CMYK.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>

namespace qw {

// Decodes a whole JPEG file held in memory to opaque 0xAARRGGBB. CMYK and YCCK pictures are
// converted to RGB (Adobe's inverted CMYK included). A truncated file is an error, not a partly
// grey picture. Throws qw::Exception "JPEG error #<libjpeg message code>" or "Picture is too
// large (WxH)".
Raster DecodeJpeg(std::span<const uint8_t> data);

} // namespace qw
