// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Enhanced metafiles: records checked and read with libUEMF, drawn with cairo.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>

namespace qw {

// True when the data starts with an enhanced metafile header.
bool LooksLikeEmf(std::span<const uint8_t> data);

// Renders an enhanced metafile at the size of its frame (0.01 mm units) at 96 pixels per inch,
// transparent where nothing is drawn. Throws qw::Exception "Metafile is not valid" or "Picture
// is too large (WxH)".
Raster DecodeEmf(std::span<const uint8_t> data);

} // namespace qw
