#pragma once
// Picture files by extension: "bmp", "ico", "wmf", "emf", "jpg", "jpeg", "png".
// Every failure raises qw::Exception with the message the reader sees.
#include "pictures/Raster.h"

#include <cstdint>
#include <span>
#include <string>

namespace qw {

struct LoadedPicture {
    PictureFormat format = PictureFormat::None;
    Raster raster;
};

// Picks the decoder from the text after the last dot of the file name (case-insensitive) and
// decodes the file. Throws "Unknown picture file extension (.%s)" before opening the file,
// "Cannot open file %s" when it cannot be read, or the decoder's own message.
LoadedPicture LoadPictureFile(const std::string& path);

// Decodes bytes already in memory (the skin's built-in pictures, fuzz targets).
LoadedPicture DecodePicture(std::span<const uint8_t> data, PictureFormat format);

} // namespace qw
