#pragma once
// PNG pictures through libpng: every colour type and bit depth, interlaced or not.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>

namespace qw {

// True when the data starts with the PNG signature.
bool LooksLikePng(std::span<const uint8_t> data);

// Decodes a whole PNG file held in memory into 8-bit 0xAARRGGBB: 16-bit samples are scaled to
// 8 bits, palettes and grey are expanded, tRNS becomes alpha, gamma is not applied. Throws
// qw::Exception "PNG image is not valid: <what>" or "Picture is too large (WxH)".
Raster DecodePng(std::span<const uint8_t> data);

} // namespace qw
