// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/IcoDecoder.h"

#include "pictures/ByteOrder.h"
#include "pictures/DibReader.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngDecoder.h"
#include "system/Exception.h"

#include <cstdlib>
#include <vector>

namespace qw {
namespace {

constexpr const char* kInvalid = "Icon image is not valid";
constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;

[[noreturn]] void Fail() {
    throw Exception(kInvalid);
}

struct IconEntry {
    std::span<const uint8_t> bytes; // the image's own data, nothing beyond it
    int directoryWidth = 0;         // 1..256
    int directoryHeight = 0;
    bool png = false;
    int64_t width = 0; // as the image data itself says, where it says it
    int64_t height = 0;
    int bitDepth = 0;
};

int PngBitsPerPixel(int depth, int colorType) {
    switch (colorType) {
    case 2:
        return 3 * depth;
    case 4:
        return 2 * depth;
    case 6:
        return 4 * depth;
    default:
        return depth;
    }
}

// Reads what the image itself says about its size and depth; the directory's numbers are
// often wrong (bit depth 0, or 256x256 for a smaller PNG).
void Probe(IconEntry& entry) {
    std::span<const uint8_t> b = entry.bytes;
    entry.width = entry.directoryWidth;
    entry.height = entry.directoryHeight;
    if (LooksLikePng(b)) {
        entry.png = true;
        if (b.size() >= 26) {
            auto be32 = [&](size_t at) {
                return int64_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
            };
            entry.width = be32(16);
            entry.height = be32(20);
            entry.bitDepth = PngBitsPerPixel(b[24], b[25]);
        }
    } else if (b.size() >= 16) {
        int64_t w = ReadI32(b, 4), h = std::abs(int64_t(ReadI32(b, 8))) / 2;
        if (w > 0)
            entry.width = w;
        if (h > 0)
            entry.height = h;
        entry.bitDepth = ReadU16(b, 14);
    }
}

std::vector<IconEntry> ReadDirectory(std::span<const uint8_t> data) {
    if (data.size() < kDirectoryBytes || ReadU16(data, 0) != 0)
        Fail();
    uint16_t type = ReadU16(data, 2), count = ReadU16(data, 4);
    if ((type != 1 && type != 2) || count == 0 ||
        !InRange(data, kDirectoryBytes, count * kEntryBytes))
        Fail();
    std::vector<IconEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        size_t at = kDirectoryBytes + i * kEntryBytes;
        uint32_t size = ReadU32(data, at + 8), offset = ReadU32(data, at + 12);
        if (size == 0 || !InRange(data, offset, size))
            Fail();
        IconEntry& entry = entries[i];
        entry.bytes = data.subspan(offset, size);
        entry.directoryWidth = data[at] == 0 ? 256 : data[at];
        entry.directoryHeight = data[at + 1] == 0 ? 256 : data[at + 1];
        Probe(entry);
    }
    return entries;
}

const IconEntry& Largest(const std::vector<IconEntry>& entries) {
    const IconEntry* best = &entries.front();
    for (const IconEntry& e : entries) {
        // A PNG header can declare 2^32 - 1 on both sides: the product needs 64 unsigned bits.
        uint64_t area = uint64_t(e.width) * uint64_t(e.height);
        uint64_t bestArea = uint64_t(best->width) * uint64_t(best->height);
        if (area > bestArea || (area == bestArea && e.bitDepth > best->bitDepth))
            best = &e;
    }
    return *best;
}

// Transparent where the 1-bit AND mask after the colour rows is set. An icon whose mask is cut
// short keeps the rest opaque.
void ApplyAndMask(std::span<const uint8_t> bytes, size_t maskOffset, bool topDown, Raster& raster) {
    uint64_t stride = DibStrideBytes(raster.width, 1);
    for (int r = 0; r < raster.height; ++r) {
        uint64_t rowAt = maskOffset + uint64_t(r) * stride;
        if (!InRange(bytes, rowAt, stride))
            break;
        int y = topDown ? r : raster.height - 1 - r;
        for (int x = 0; x < raster.width; ++x)
            if (bytes[size_t(rowAt) + size_t(x) / 8] & (0x80 >> (x % 8)))
                raster.At(x, y) &= 0x00FFFFFFu;
    }
}

Raster DecodeBitmapEntry(const IconEntry& entry) {
    std::span<const uint8_t> bytes = entry.bytes;
    DibHeader header = ReadDibHeader(bytes, 0, 0, kInvalid, DibSize::MayBeZero);
    if (header.compression != kDibRgb && header.compression != kDibBitFields)
        Fail();
    // The stored height counts the colour rows and the mask rows; some writers give only the
    // colour rows, or nothing at all.
    int64_t storedHeight = std::abs(int64_t(header.height));
    int64_t rows = storedHeight == 2 * entry.directoryHeight ? entry.directoryHeight
                   : storedHeight / 2 > 0                    ? storedHeight / 2
                                                             : entry.directoryHeight;
    int64_t width = header.width > 0 ? header.width : entry.directoryWidth;
    CheckPictureSize(width, rows);
    bool topDown = header.height < 0;
    header.height = int32_t(topDown ? -rows : rows);
    if (header.bitCount == 32 && header.masks[3] == 0)
        header.masks[3] = 0xFF000000u; // 32-bit icons carry alpha in the fourth byte
    Raster raster{int(width), int(rows)};
    DibDecodeResult decoded = DecodeDibPixels(bytes, header.endOffset, header, raster, kInvalid);
    if (!decoded.usedAlpha) {
        uint64_t maskOffset =
            header.endOffset + DibStrideBytes(width, header.bitCount) * uint64_t(rows);
        ApplyAndMask(bytes, size_t(maskOffset), topDown, raster);
        raster.hasAlpha = false;
        for (uint32_t p : raster.pixels)
            if ((p >> 24) != 0xFF) {
                raster.hasAlpha = true;
                break;
            }
    }
    return raster;
}

} // namespace

Raster DecodeIco(std::span<const uint8_t> data) {
    std::vector<IconEntry> entries = ReadDirectory(data);
    const IconEntry& entry = Largest(entries);
    if (!entry.png)
        return DecodeBitmapEntry(entry);
    try {
        return DecodePng(entry.bytes);
    } catch (const PictureTooLarge&) {
        throw;
    } catch (const Exception&) {
        Fail();
    }
}

} // namespace qw
