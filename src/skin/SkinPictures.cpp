// SPDX-License-Identifier: GPL-2.0-or-later
#include "skin/SkinPictures.h"

#include "assets/Assets.h"
#include "pictures/PictureLoader.h"
#include "system/Exception.h"
#include "toolkit/Image.h"

#include <string>

namespace qw {

Raster SkinRaster(std::string_view name) {
    // The build decoded the skin already; copying its pixels keeps inflating off start-up.
    assets::DecodedPixels decoded = assets::GetDecoded(name);
    if (!decoded.pixels.empty()) {
        Raster raster;
        raster.width = decoded.width;
        raster.height = decoded.height;
        raster.hasAlpha = decoded.hasAlpha;
        raster.pixels.assign(decoded.pixels.begin(), decoded.pixels.end());
        // Otherwise the skin would stay resident twice: as program data and as the copy.
        assets::ReleaseDecoded(decoded);
        return raster;
    }
    auto bytes = assets::Get(name);
    if (bytes.empty())
        throw Exception("Built-in picture " + std::string(name) + " is missing");
    return DecodePicture(bytes, PictureFormat::Png).raster;
}

void LoadSkinPicture(TImage& image, std::string_view name, SkinBlend blend) {
    if (blend == SkinBlend::Opaque) {
        // Drawn straight from program data: the large pictures (the background, the about box)
        // then cost start-up neither a copy nor the fresh memory to hold one.
        if (assets::DecodedPixels decoded = assets::GetDecoded(name); !decoded.pixels.empty()) {
            image.Picture().SetCoded(
                std::make_shared<const CodedRaster>(CodedRaster::OverPixels(
                    decoded.width, decoded.height, false, decoded.pixels.data())),
                PictureFormat::Png);
            return;
        }
    }
    Raster raster = SkinRaster(name);
    if (blend == SkinBlend::KeyColour) {
        // The toolkit keys a colour out of bitmaps only, as the design's pictures were.
        image.Picture().SetRaster(std::move(raster), PictureFormat::Bitmap);
        return;
    }
    // A PNG without an alpha channel is drawn opaque.
    raster.hasAlpha = false;
    image.Picture().SetRaster(std::move(raster), PictureFormat::Png);
}

} // namespace qw
