#pragma once
// The skin's built-in pictures, decoded from the program's own data.
#include "pictures/Raster.h"

#include <string_view>

namespace qw {

class TImage;

// Decodes the built-in picture `name` and gives it to `image`, to be drawn as `format` (the
// skin's JPEG pictures are drawn opaque, its bitmaps may leave out a key colour). A missing
// built-in picture is a build fault: it throws.
void LoadSkinPicture(TImage& image, std::string_view name, PictureFormat format);

// The decoded built-in picture `name`.
Raster SkinRaster(std::string_view name);

} // namespace qw
