// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Builds the Windows picture formats (BMP, icons, WMF, EMF) a field at a time, so that each
// test states exactly which bytes it feeds the decoder.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qw::test {

// Little-endian byte writer.
class Bytes {
public:
    Bytes& U8(uint32_t v);
    Bytes& U16(uint32_t v);
    Bytes& U32(uint32_t v);
    Bytes& I16(int v) { return U16(uint32_t(v) & 0xFFFF); }
    Bytes& I32(int64_t v) { return U32(uint32_t(v)); }
    Bytes& Append(const std::vector<uint8_t>& more);
    Bytes& PadTo(size_t multiple);
    size_t Size() const { return m_bytes.size(); }
    void PatchU32(size_t at, uint32_t v);
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

struct DibSpec {
    int width = 1;
    int height = 1; // negative: rows top-down
    int bitCount = 24;
    uint32_t compression = 0;
    uint32_t headerBytes = 40;              // 12, 40, 108 or 124
    std::vector<uint32_t> palette;          // 0x00RRGGBB
    std::vector<uint32_t> masks;            // red, green, blue[, alpha]
    std::vector<std::vector<uint8_t>> rows; // as stored; each padded to 4 bytes on output
    std::vector<uint8_t> rle;               // for RLE compression: the stream instead of rows
};

// Info header, masks, palette and rows.
std::vector<uint8_t> BuildDib(const DibSpec& spec);
// A whole BMP file: file header then the DIB.
std::vector<uint8_t> BuildBmp(const DibSpec& spec);

struct IconImage {
    int directoryWidth = 16; // 256 is written as 0
    int directoryHeight = 16;
    int directoryBitCount = 0;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> BuildIco(const std::vector<IconImage>& images);

// A placeable WMF: the bounds and units per inch, then records of 16-bit parameters.
class WmfWriter {
public:
    WmfWriter(int left, int top, int right, int bottom, int unitsPerInch, int objects = 8);
    WmfWriter& Record(uint16_t function, std::initializer_list<int> params);
    WmfWriter& Record(uint16_t function, const std::vector<uint8_t>& rawParams);
    std::vector<uint8_t> Finish(bool withEndRecord = true);

private:
    Bytes m_records;
    Bytes m_placeable;
    int m_objects;
    size_t m_maxRecordWords = 3;
};

// An EMF whose frame is given in 0.01 mm and whose reference device has 96 pixels per inch.
class EmfWriter {
public:
    EmfWriter(int frameRight, int frameBottom, int handles = 8);
    EmfWriter& Record(uint32_t type, std::initializer_list<int64_t> words);
    EmfWriter& Record(uint32_t type, const std::vector<uint8_t>& rawBody);
    std::vector<uint8_t> Finish(bool withEndRecord = true);

private:
    Bytes m_records;
    int m_frameRight, m_frameBottom, m_handles;
    uint32_t m_count = 1;
};

} // namespace qw::test
