#include "skin/SkinPictures.h"

#include "assets/Assets.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"
#include "toolkit/Image.h"

#include <string>

namespace qw {

Raster SkinRaster(std::string_view name) {
    auto bytes = assets::Get(name);
    if (bytes.empty())
        throw Exception("Built-in picture " + std::string(name) + " is missing");
    return DecodePicture(bytes, PictureFormat::Png).raster;
}

void LoadSkinPicture(TImage& image, std::string_view name, PictureFormat format) {
    image.Picture().SetRaster(SkinRaster(name), format);
}

} // namespace qw
