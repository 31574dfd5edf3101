// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/DibReader.h"

#include "pictures/ByteOrder.h"
#include "system/Exception.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace qw {
namespace {

// Reads the header of a device-independent bitmap and turns its stored rows into 0xAARRGGBB
// pixels. ReadDibHeader goes first: it checks size, depth and compression against each other, then
// collects the colour masks and the palette. DecodeDibPixels relies on those checks and picks a
// row decoder by depth, or the run-length decoder by compression. The caller sizes the raster
// beforehand, and no state is kept between calls. Bad input throws an Exception with the message
// the caller passed in.
[[noreturn]] void Fail(const char* message) {
    throw Exception(message);
}

// The header is told apart by its size alone, and the reads at fixed offsets later on rely on that
// size. An unlisted size is refused rather than rounded to a known one.
bool IsKnownHeaderSize(uint32_t bytes) {
    switch (bytes) {
    case 12: // core header
    case 16: // second-version core header, short form
    case 40: // info header
    case 52: // info header with colour masks
    case 56: // ... and an alpha mask
    case 64: // second-version core header, full form
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

bool IsSecondCoreHeader(uint32_t bytes) {
    return bytes == 16 || bytes == 64;
}

// A colour mask must be one run of bits; we read it as a shift and a width.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Mask 0x07E0 gives shift 5 and 6 bits. A zero mask keeps shift 0, because countr_zero would
    // return 32 and shifting a 32-bit value by that is undefined.
    explicit Channel(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    // 0x07E0 >> 5 is 0x3F, which equals 2^6 - 1, so it passes; 0x0500 gives 5 against 3 and fails.
    // The 1 is 64-bit because a mask of all 32 bits needs a shift by 32.
    bool Contiguous() const { return mask == 0 || (mask >> shift) == (uint64_t(1) << bits) - 1; }
    // The channel's value scaled to 0..255.
    uint32_t Value(uint32_t pixel) const {
        uint32_t v = (pixel & mask) >> shift;
        // Wide channels drop their low bits, so a 10-bit 1023 becomes 255.
        if (bits >= 8)
            return v >> (bits - 8);
        // Narrow channels are scaled with rounding: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132.
        // The mask must not be zero here, or max would be 0 and the division would fail.
        uint32_t max = (1u << bits) - 1;
        return (v * 255 + max / 2) / max;
    }
};

void ReadMasks(std::span<const uint8_t> data, size_t offset, DibHeader& header, size_t& position,
               const char* invalid) {
    bool bitFields =
        header.compression == kDibBitFields || header.compression == kDibAlphaBitFields;
    // After a 40-byte header the masks are separate data, so position moves past them and the
    // palette is looked for behind them. Longer headers hold the masks themselves, and position
    // stays put.
    if (bitFields) {
        if (header.headerBytes == 40) {
            size_t count = header.compression == kDibAlphaBitFields ? 4 : 3;
            if (!InRange(data, position, 4 * count))
                Fail(invalid);
            for (size_t i = 0; i < count; ++i)
                header.masks[i] = ReadU32(data, position + 4 * i);
            position += 4 * count;
        } else {
            for (size_t i = 0; i < 3; ++i)
                header.masks[i] = ReadU32(data, offset + 40 + 4 * i);
        }
    } else if (header.bitCount == 16) {
        // Without stored masks a 16-bit pixel is 5-5-5, with its top bit unused.
        header.masks[0] = 0x7C00;
        header.masks[1] = 0x03E0;
        header.masks[2] = 0x001F;
    } else if (header.bitCount == 32) {
        header.masks[0] = 0x00FF0000;
        header.masks[1] = 0x0000FF00;
        header.masks[2] = 0x000000FF;
    }
    // This holds whatever the compression is, so a kDibRgb picture with the default colour masks
    // can have alpha as well.
    if (header.headerBytes >= 56 && (header.bitCount == 16 || header.bitCount == 32))
        header.masks[3] = ReadU32(data, offset + 52);
    if (header.bitCount != 16 && header.bitCount != 32)
        return;
    uint32_t all = 0;
    uint64_t limit = header.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    // Red, green and blue must each have bits, since Channel::Value divides by the channel's
    // maximum; alpha may be missing. No mask may reach past the pixel's width or share a bit with
    // an earlier one, which `all` collects.
    for (int i = 0; i < 4; ++i) {
        uint32_t mask = header.masks[i];
        if ((i < 3 && mask == 0) || mask > limit || (all & mask) != 0 ||
            !Channel(mask).Contiguous())
            Fail(invalid);
        all |= mask;
    }
}

void ReadPalette(std::span<const uint8_t> data, DibHeader& header, size_t position,
                 uint32_t colorsUsed, size_t pixelOffset, const char* invalid,
                 DibColorTable table) {
    bool indices = table == DibColorTable::PaletteIndices;
    uint64_t entryBytes = indices ? 2 : header.headerBytes == 12 ? 3 : 4;
    // 64 bits keep count * entryBytes from wrapping when a file claims up to 2^32 - 1 colours.
    uint64_t count = colorsUsed;
    // A count of 0 stands for the full palette of the depth: 16 entries at 4 bits.
    if (header.bitCount <= 8 && header.bitCount > 0 && count == 0)
        count = uint64_t(1) << header.bitCount;
    if (!InRange(data, position, count * entryBytes)) {
        // A short palette is normal in the core format when the pixels follow at once.
        if (colorsUsed != 0 || pixelOffset == 0)
            Fail(invalid);
    }
    // With a 12-byte header at 14 and pixels at 74, the palette starts at 26 and only (74 - 26) /
    // 3 = 16 entries remain of the 256 an 8-bit picture implies.
    if (pixelOffset != 0 && position + count * entryBytes > pixelOffset)
        count = pixelOffset >= position ? (pixelOffset - position) / entryBytes : 0;
    // The range is checked again because the cut above may have brought a palette that was too
    // long back inside the data.
    if (!InRange(data, position, count * entryBytes))
        Fail(invalid);
    // Set before the early return, so a picture of more than 8 bits that carries a colour table
    // still reports where the table ends.
    header.endOffset = size_t(position + count * entryBytes);
    if (header.bitCount > 8)
        return;
    // Entries beyond what the depth can address are dropped, though endOffset has already counted
    // them.
    count = std::min<uint64_t>(count, uint64_t(1) << header.bitCount);
    header.palette.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        size_t at = size_t(position + i * entryBytes);
        if (indices) {
            // FIXME: logical palettes are not kept; an index shows as that level of grey.
            uint32_t g = data[at];
            header.palette.push_back(0xFF000000u | g << 16 | g << 8 | g);
            continue;
        }
        // Entries are stored blue, green, red; a fourth byte is ignored and the colour made
        // opaque.
        header.palette.push_back(0xFF000000u | uint32_t(data[at + 2]) << 16 |
                                 uint32_t(data[at + 1]) << 8 | data[at]);
    }
}

} // namespace

// Five pixels at 24 bits are 120 bits: (120 + 31) / 32 * 4 gives 16 bytes, one of them padding.
uint64_t DibStrideBytes(int64_t width, int bitCount) {
    return (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
}

DibHeader ReadDibHeader(std::span<const uint8_t> data, size_t offset, size_t pixelOffset,
                        const char* invalid, DibSize sizeRule, DibColorTable table) {
    DibHeader header;
    if (!InRange(data, offset, 4))
        Fail(invalid);
    header.headerBytes = ReadU32(data, offset);
    // Once the whole header is known to be inside the data, the fixed-offset reads below need no
    // checks of their own.
    if (!IsKnownHeaderSize(header.headerBytes) || !InRange(data, offset, header.headerBytes))
        Fail(invalid);
    int planes = 0;
    uint32_t colorsUsed = 0;
    if (header.headerBytes == 12) {
        header.width = ReadU16(data, offset + 4);
        header.height = ReadU16(data, offset + 6);
        planes = ReadU16(data, offset + 8);
        header.bitCount = ReadU16(data, offset + 10);
    } else {
        header.width = ReadI32(data, offset + 4);
        header.height = ReadI32(data, offset + 8);
        planes = ReadU16(data, offset + 12);
        header.bitCount = ReadU16(data, offset + 14);
        // The 16-byte form ends after the bit count, so compression, image size and colour count
        // keep their zeros.
        if (header.headerBytes >= 40) {
            header.compression = ReadU32(data, offset + 16);
            header.imageBytes = ReadU32(data, offset + 20);
            colorsUsed = ReadU32(data, offset + 32);
        }
    }
    bool zeroAllowed = sizeRule == DibSize::MayBeZero;
    // INT32_MIN is refused because it has no positive counterpart; other negative heights mean
    // top-down rows.
    if (planes != 1 || header.width < 0 || header.height == INT32_MIN ||
        (!zeroAllowed && (header.width == 0 || header.height == 0)))
        Fail(invalid);

    uint32_t c = header.compression;
    bool embedded = c == kDibJpeg || c == kDibPng;
    bool validDepth = header.bitCount == 1 || header.bitCount == 2 || header.bitCount == 4 ||
                      header.bitCount == 8 || header.bitCount == 16 || header.bitCount == 24 ||
                      header.bitCount == 32 || (embedded && header.bitCount == 0);
    if (!validDepth || c > kDibAlphaBitFields)
        Fail(invalid);
    // The second-version core header gives 3 and 4 other meanings (Huffman, RLE24) we lack.
    if (IsSecondCoreHeader(header.headerBytes) && c > kDibRle4)
        Fail(invalid);
    if ((c == kDibRle8 && header.bitCount != 8) || (c == kDibRle4 && header.bitCount != 4))
        Fail(invalid);
    // DecodeRle places rows bottom-up without looking at the height's sign, so a top-down
    // run-length picture cannot be accepted.
    if ((c == kDibRle8 || c == kDibRle4) && header.height < 0)
        Fail(invalid);
    if ((c == kDibBitFields || c == kDibAlphaBitFields) && header.bitCount != 16 &&
        header.bitCount != 32)
        Fail(invalid);

    // ReadMasks may advance position, so it must run before ReadPalette: with a 40-byte header and
    // three stored masks the palette starts at offset + 52.
    size_t position = offset + header.headerBytes;
    ReadMasks(data, offset, header, position, invalid);
    ReadPalette(data, header, position, colorsUsed, pixelOffset, invalid, table);
    return header;
}

namespace {

// Stores decoded pixels bottom-up or top-down and keeps what the alpha rule needs.
struct RowTarget {
    Raster& raster;
    bool topDown;
    uint32_t* Row(int storedRow) {
        // The raster's height is used, not the header's, which for icons is double. In a bottom-up
        // picture of 10 rows, stored row 0 lands at y = 9.
        int y = topDown ? storedRow : raster.height - 1 - storedRow;
        return &raster.At(0, y);
    }
};

void DecodeIndexedRow(const uint8_t* src, int width, int bitCount,
                      const std::vector<uint32_t>& palette, uint32_t* out, const char* invalid) {
    const uint32_t indexMask = (1u << bitCount) - 1;
    for (int x = 0; x < width; ++x) {
        size_t bit = size_t(x) * size_t(bitCount);
        // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12, so byte 1
        // is shifted by 0 and its low half is taken.
        uint32_t index = (src[bit / 8] >> (8 - bitCount - int(bit % 8))) & indexMask;
        // The palette may hold fewer colours than the depth can address, so each index is checked.
        if (index >= palette.size())
            Fail(invalid);
        out[x] = palette[index];
    }
}

// Returns true when some alpha value read through the alpha mask is not zero.
bool DecodeMaskedRow(const uint8_t* src, int width, int bitCount, const Channel channels[4],
                     uint32_t* out) {
    bool alphaSeen = false;
    for (int x = 0; x < width; ++x) {
        uint32_t v = bitCount == 16
                         ? uint32_t(src[2 * x] | src[2 * x + 1] << 8)
                         : uint32_t(src[4 * x]) | uint32_t(src[4 * x + 1]) << 8 |
                               uint32_t(src[4 * x + 2]) << 16 | uint32_t(src[4 * x + 3]) << 24;
        uint32_t a = channels[3].mask ? channels[3].Value(v) : 0xFF;
        // The raw bits are tested, not the scaled value, since a wide channel's small alpha can
        // scale down to 0.
        alphaSeen |= channels[3].mask != 0 && (v & channels[3].mask) != 0;
        out[x] =
            a << 24 | channels[0].Value(v) << 16 | channels[1].Value(v) << 8 | channels[2].Value(v);
    }
    return alphaSeen;
}

void DecodeRgbRow(const uint8_t* src, int width, uint32_t* out) {
    for (int x = 0; x < width; ++x, src += 3)
        out[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

// Run-length rows: always bottom-up; pixels never written stay 0.
void DecodeRle(std::span<const uint8_t> data, size_t position, const DibHeader& header,
               Raster& raster, const char* invalid) {
    std::fill(raster.pixels.begin(), raster.pixels.end(), 0u);
    const bool rle8 = header.compression == kDibRle8;
    const std::vector<uint32_t>& palette = header.palette;
    int64_t x = 0, y = 0;
    // Bounds are checked when a pixel is written, not when the position moves, so a stream may
    // step past the edge if it draws nothing there. Runs do not wrap to the next row.
    auto put = [&](uint32_t index) {
        if (x >= raster.width || y >= raster.height || index >= palette.size())
            Fail(invalid);
        raster.At(int(x), raster.height - 1 - int(y)) = palette[index];
        ++x;
    };
    for (;;) {
        if (!InRange(data, position, 2))
            Fail(invalid); // the stream must end with its end-of-bitmap code
        uint8_t count = data[position], code = data[position + 1];
        position += 2;
        if (count > 0) {
            // In 4-bit form the two halves of the code alternate: count 5 with code 0x3A writes 3,
            // A, 3, A, 3.
            for (int i = 0; i < count; ++i)
                put(rle8 ? code : (i % 2 == 0 ? code >> 4 : code & 0x0F));
            continue;
        }
        if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of bitmap
            return;
        } else if (code == 2) { // move right and up
            if (!InRange(data, position, 2))
                Fail(invalid);
            x += data[position];
            y += data[position + 1];
            position += 2;
        } else { // a literal run, padded to an even number of bytes
            // Five 4-bit literals take 3 bytes, and position then moves by 4 to stay even.
            size_t bytes = rle8 ? code : (size_t(code) + 1) / 2;
            if (!InRange(data, position, bytes))
                Fail(invalid);
            for (int i = 0; i < code; ++i) {
                uint8_t b = data[position + size_t(rle8 ? i : i / 2)];
                put(rle8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            position += (bytes + 1) & ~size_t(1);
        }
    }
}

} // namespace

DibDecodeResult DecodeDibPixels(std::span<const uint8_t> data, size_t pixelOffset,
                                const DibHeader& header, Raster& raster, const char* invalid) {
    DibDecodeResult result;
    auto anyTransparent = [&] {
        return std::any_of(raster.pixels.begin(), raster.pixels.end(),
                           [](uint32_t p) { return (p >> 24) != 0xFF; });
    };
    if (header.compression == kDibRle8 || header.compression == kDibRle4) {
        // Only skipped pixels can be transparent here, as palette colours are opaque; usedAlpha
        // stays false because no alpha mask was involved.
        DecodeRle(data, pixelOffset, header, raster, invalid);
        raster.hasAlpha = anyTransparent();
        return result;
    }
    const int width = raster.width, rows = raster.height, bitCount = header.bitCount;
    const uint64_t stride = DibStrideBytes(width, bitCount);
    // One check covers all rows with their padding, so the row decoders read without checking.
    if (!InRange(data, pixelOffset, stride * uint64_t(rows)))
        Fail(invalid);
    const Channel channels[4] = {Channel(header.masks[0]), Channel(header.masks[1]),
                                 Channel(header.masks[2]), Channel(header.masks[3])};
    RowTarget target{raster, header.height < 0};
    bool alphaSeen = false;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* src = data.data() + pixelOffset + size_t(r) * stride;
        uint32_t* out = target.Row(r);
        if (bitCount <= 8)
            DecodeIndexedRow(src, width, bitCount, header.palette, out, invalid);
        else if (bitCount == 24)
            DecodeRgbRow(src, width, out);
        else
            alphaSeen |= DecodeMaskedRow(src, width, bitCount, channels, out);
    }
    // This has to wait for the last row, as a single non-zero alpha anywhere keeps the channel.
    if (header.masks[3] != 0 && !alphaSeen) {
        // An alpha channel that is zero everywhere was never meant as one.
        for (uint32_t& p : raster.pixels)
            p |= 0xFF000000u;
    }
    result.usedAlpha = header.masks[3] != 0 && alphaSeen;
    // A picture whose alpha is 255 throughout has usedAlpha set but hasAlpha clear.
    raster.hasAlpha = result.usedAlpha && anyTransparent();
    return result;
}

} // namespace qw
