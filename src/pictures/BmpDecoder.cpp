// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/BmpDecoder.h"

#include "pictures/ByteOrder.h"
#include "pictures/DibReader.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngDecoder.h"
#include "system/Exception.h"

#include <cstdlib>

namespace qw {
namespace {

constexpr const char* kInvalid = "Bitmap image is not valid";
constexpr size_t kFileHeaderBytes = 14;

[[noreturn]] void Fail() {
    throw Exception(kInvalid);
}

// A bitmap may carry a whole JPEG or PNG file as its pixels.
Raster DecodeEmbedded(std::span<const uint8_t> data, size_t pixelOffset, const DibHeader& header) {
    size_t available = data.size() - pixelOffset;
    size_t length =
        header.imageBytes != 0 && header.imageBytes <= available ? header.imageBytes : available;
    std::span<const uint8_t> inner = data.subspan(pixelOffset, length);
    Raster raster;
    try {
        raster = header.compression == kDibJpeg ? DecodeJpeg(inner) : DecodePng(inner);
    } catch (const Exception&) {
        Fail();
    }
    if (raster.width != header.width || raster.height != std::abs(header.height))
        Fail();
    return raster;
}

} // namespace

Raster DecodeBmp(std::span<const uint8_t> data) {
    if (data.size() < kFileHeaderBytes + 4 || data[0] != 'B' || data[1] != 'M')
        Fail();
    size_t pixelOffset = ReadU32(data, 10);
    DibHeader header = ReadDibHeader(data, kFileHeaderBytes, pixelOffset, kInvalid);
    int64_t height = std::abs(int64_t(header.height));
    CheckPictureSize(header.width, height);
    // The declared file size may be smaller (some writers count only the headers) but never
    // larger than what is there: that file was cut short.
    if (ReadU32(data, 2) > data.size())
        Fail();
    if (pixelOffset < kFileHeaderBytes + header.headerBytes || pixelOffset >= data.size())
        Fail();
    if (header.compression == kDibJpeg || header.compression == kDibPng)
        return DecodeEmbedded(data, pixelOffset, header);
    if (header.imageBytes > data.size() - pixelOffset)
        Fail();
    Raster raster{header.width, int(height)};
    DecodeDibPixels(data, pixelOffset, header, raster, kInvalid);
    return raster;
}

} // namespace qw
