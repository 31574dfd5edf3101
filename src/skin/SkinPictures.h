// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The skin's built-in pictures, decoded from the program's own data.
#include "pictures/Raster.h"

#include <string_view>

namespace qw {

class TImage;

// How a skin picture is drawn over what lies beneath it. The design's photographs are drawn
// opaque; its bitmaps leave out a key colour where their image is Transparent.
enum class SkinBlend { Opaque, KeyColour };

// Decodes the built-in picture `name` (a PNG) and gives it to `image`, to be drawn as `blend`
// says. A missing built-in picture is a build fault: it throws.
void LoadSkinPicture(TImage& image, std::string_view name, SkinBlend blend);

// The decoded built-in picture `name`.
Raster SkinRaster(std::string_view name);

} // namespace qw
