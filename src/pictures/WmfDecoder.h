// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows metafiles (with or without the placeable header), drawn with cairo.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>

namespace qw {

// Renders a Windows metafile transparent where nothing is drawn. With a placeable header the
// picture has the size of its bounds at 96 pixels per inch; without one, logical units are
// pixels and the size is the window the file sets, or else the extent of what it draws.
// Throws qw::Exception "Metafile is not valid" or "Picture is too large (WxH)".
Raster DecodeWmf(std::span<const uint8_t> data);

} // namespace qw
