// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Icon (and cursor) files: the largest image of the directory, as a bitmap or a PNG.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>

namespace qw {

// Decodes the largest image of an icon file (by width times height, then bit depth; the first
// of equals). Bitmap images take transparency from their AND mask, or from their alpha channel
// when it is used. Throws qw::Exception "Icon image is not valid" or "Picture is too large
// (WxH)".
Raster DecodeIco(std::span<const uint8_t> data);

} // namespace qw
