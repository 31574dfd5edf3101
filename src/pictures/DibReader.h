// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The device-independent bitmap inside BMP files and icons: its info header, palette, colour
// masks and pixel rows. Shared by the BMP and icon decoders.
#include "pictures/Raster.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qw {

enum DibCompression : uint32_t {
    kDibRgb = 0,
    kDibRle8 = 1,
    kDibRle4 = 2,
    kDibBitFields = 3,
    kDibJpeg = 4,
    kDibPng = 5,
    kDibAlphaBitFields = 6,
};

// What the info header (12-byte core, 16/64-byte second-version core, 40, 52, 56, 108 or
// 124-byte info headers) says about the pixels.
struct DibHeader {
    uint32_t headerBytes = 0;
    int32_t width = 0;
    int32_t height = 0; // as stored: negative means rows run top-down
    int bitCount = 0;
    uint32_t compression = kDibRgb;
    uint32_t imageBytes = 0;          // biSizeImage, 0 when not given
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha (0: no alpha)
    std::vector<uint32_t> palette;    // 0xFFRRGGBB
    size_t endOffset = 0;             // first byte after header, masks and palette
};

// Icons may leave width and height 0 in the info header and give them in their directory.
enum class DibSize { MustBeGiven, MayBeZero };

// Metafiles may store a colour table of 16-bit indices into the logical palette instead of
// colours.
enum class DibColorTable { Rgb, PaletteIndices };

// Reads the info header that starts at `offset`. When `pixelOffset` is not 0, a palette that
// would run into the pixels is cut short there. Throws Exception(invalidMessage) for anything
// unusable or out of the data.
DibHeader ReadDibHeader(std::span<const uint8_t> data, size_t offset, size_t pixelOffset,
                        const char* invalidMessage, DibSize sizeRule = DibSize::MustBeGiven,
                        DibColorTable table = DibColorTable::Rgb);

struct DibDecodeResult {
    bool usedAlpha = false; // the alpha mask was set and some alpha value was not zero
};

// Decodes uncompressed or RLE rows that start at `pixelOffset` into `raster`, which has the
// picture's width and height (`rows` of them, which for icons is half the stored height).
// Alpha from the alpha mask is kept only when some pixel has a non-zero alpha; otherwise the
// picture is opaque. Pixels that an RLE stream skips stay 0. Sets raster.hasAlpha.
DibDecodeResult DecodeDibPixels(std::span<const uint8_t> data, size_t pixelOffset,
                                const DibHeader& header, Raster& raster,
                                const char* invalidMessage);

// Bytes of one stored row of `width` pixels at `bitCount` bits, padded to 4 bytes.
uint64_t DibStrideBytes(int64_t width, int bitCount);

} // namespace qw
