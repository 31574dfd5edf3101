// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/MetafileDib.h"

#include "pictures/ByteOrder.h"
#include "pictures/DibReader.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngDecoder.h"
#include "system/Exception.h"

#include <cstdlib>

namespace qw {
namespace {

[[noreturn]] void Fail() {
    throw Exception(kMetafileInvalid);
}

// Where uncompressed rows start when they fill the rest of the record. Some writers leave the
// colour count at 0 and store fewer colours than the depth allows, so the rows cannot be found
// from the front. 0 when the header does not allow the count.
size_t RowsAtRecordEnd(std::span<const uint8_t> record, size_t headerOffset) {
    if (!InRange(record, headerOffset, 16))
        return 0;
    uint32_t headerBytes = ReadU32(record, headerOffset);
    int64_t width = 0, height = 0;
    int bitCount = 0;
    uint32_t compression = kDibRgb;
    if (headerBytes == 12) {
        width = ReadU16(record, headerOffset + 4);
        height = ReadU16(record, headerOffset + 6);
        bitCount = ReadU16(record, headerOffset + 10);
    } else if (headerBytes >= 40 && InRange(record, headerOffset, 40)) {
        width = ReadI32(record, headerOffset + 4);
        height = std::abs(int64_t(ReadI32(record, headerOffset + 8)));
        bitCount = ReadU16(record, headerOffset + 14);
        compression = ReadU32(record, headerOffset + 16);
    }
    if (width <= 0 || bitCount == 0 || (compression != kDibRgb && compression != kDibBitFields))
        return 0;
    uint64_t rowBytes = DibStrideBytes(width, bitCount) * uint64_t(height);
    uint64_t available = record.size() - headerOffset;
    if (rowBytes > available || available - rowBytes < headerBytes)
        return 0;
    return size_t(record.size() - rowBytes);
}

// Metafile bitmaps may carry a whole JPEG or PNG file as their rows.
Raster DecodeEmbedded(std::span<const uint8_t> record, size_t bitsOffset, const DibHeader& header) {
    if (bitsOffset >= record.size())
        Fail();
    size_t available = record.size() - bitsOffset;
    size_t length =
        header.imageBytes != 0 && header.imageBytes <= available ? header.imageBytes : available;
    std::span<const uint8_t> inner = record.subspan(bitsOffset, length);
    try {
        return header.compression == kDibJpeg ? DecodeJpeg(inner) : DecodePng(inner);
    } catch (const Exception&) {
        Fail();
    }
}

} // namespace

const char* const kMetafileInvalid = "Metafile is not valid";

Raster DecodeMetafileDib(std::span<const uint8_t> record, size_t headerOffset, size_t bitsOffset,
                         uint32_t colorUse) {
    if (bitsOffset == kDibBitsFollowHeader)
        bitsOffset = RowsAtRecordEnd(record, headerOffset);
    DibHeader header =
        ReadDibHeader(record, headerOffset, bitsOffset, kMetafileInvalid, DibSize::MustBeGiven,
                      colorUse == 1 ? DibColorTable::PaletteIndices : DibColorTable::Rgb);
    if (bitsOffset == kDibBitsFollowHeader)
        bitsOffset = header.endOffset;
    if (header.compression == kDibJpeg || header.compression == kDibPng)
        return DecodeEmbedded(record, bitsOffset, header);
    int64_t height = std::abs(int64_t(header.height));
    try {
        CheckPictureSize(header.width, height);
    } catch (const PictureTooLarge&) {
        Fail();
    }
    Raster raster{header.width, int(height)};
    DecodeDibPixels(record, bitsOffset, header, raster, kMetafileInvalid);
    return raster;
}

} // namespace qw
