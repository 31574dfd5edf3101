// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Picture files by extension: "bmp", "ico", "wmf", "emf", "jpg", "jpeg", "png".
// Every failure raises qw::Exception with the message the reader sees.
#include "pictures/CodedRaster.h"
#include "pictures/PictureLimits.h"
#include "pictures/Raster.h"
#include "system/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qw {

struct LoadedPicture {
    PictureFormat format = PictureFormat::None;
    Raster raster;                              // the pixels, unless the picture is a coded page
    std::shared_ptr<const CodedRaster> page;    // a PNG loaded as a page: its rows, coded
    std::shared_ptr<const PartialRaster> parts; // a JPEG held only in the parts asked for
};

// The rectangles of a width x height picture worth holding, within it and apart from each other;
// one covering it all holds it whole.
using PartsToKeep = std::vector<Rect> (*)(int width, int height);

// Picks the decoder from the text after the last dot of the file name (case-insensitive) and
// decodes the file. Throws "Unknown picture file extension (.%s)" before opening the file,
// "Cannot open file %s" when it cannot be read, or the decoder's own message. As a page, a PNG
// is read as it is decoded and kept coded, whatever its height; other formats, and every
// picture, are held flat within the flat limits. Always reads the file now: a picture read
// ahead is taken from its PicturePrefetch by the caller that asks for it. With `keep`, a JPEG
// is held only in the parts it names (every row is still decoded, so a damaged file fails as it
// would whole); other formats are held whole.
LoadedPicture LoadPictureFile(const std::string& path, PictureUse use = PictureUse::Picture,
                              PartsToKeep keep = nullptr);

// Decodes bytes already in memory (the skin's built-in pictures, fuzz targets).
LoadedPicture DecodePicture(std::span<const uint8_t> data, PictureFormat format);

} // namespace qw
