// SPDX-License-Identifier: GPL-2.0-or-later
#include "WindowsFixtures.h"

namespace qw::test {

// Assembles BMP, icon, WMF and EMF files in memory from plain field values. Everything goes
// through Bytes, whose calls append little-endian values and return the object so that a header
// reads as one chain. BuildBmp wraps the output of BuildDib and has to agree with its layout when
// it computes the pixel offset. The two metafile writers collect records first and write the
// header in Finish, since sizes and counts are known only then; Finish works on copies, so the
// writer's own state does not change.
Bytes& Bytes::U8(uint32_t v) {
    m_bytes.push_back(uint8_t(v));
    return *this;
}
Bytes& Bytes::U16(uint32_t v) {
    return U8(v).U8(v >> 8);
}
Bytes& Bytes::U32(uint32_t v) {
    return U16(v).U16(v >> 16);
}
Bytes& Bytes::Append(const std::vector<uint8_t>& more) {
    m_bytes.insert(m_bytes.end(), more.begin(), more.end());
    return *this;
}
// Counts from the start of the whole buffer, not from the last append; a buffer already aligned
// gets nothing. The multiple must not be zero.
Bytes& Bytes::PadTo(size_t multiple) {
    while (m_bytes.size() % multiple)
        m_bytes.push_back(0);
    return *this;
}
// Overwrites bytes already written, so the buffer must reach at least to at + 4.
void Bytes::PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> BuildDib(const DibSpec& s) {
    Bytes b;
    if (s.headerBytes == 12) {
        // The 12-byte header has 16-bit sides and no fields for compression or palette size.
        b.U32(12).U16(uint32_t(s.width)).U16(uint32_t(s.height)).U16(1).U16(uint32_t(s.bitCount));
    } else {
        b.U32(s.headerBytes).I32(s.width).I32(s.height).U16(1).U16(uint32_t(s.bitCount));
        b.U32(s.compression).U32(0).U32(2835).U32(2835).U32(uint32_t(s.palette.size())).U32(0);
        // Larger headers hold the masks themselves: four words, with zero for a missing one, then
        // zeros up to the declared size. For 108 bytes that is 40 + 16 + 52.
        if (s.headerBytes > 40) {
            for (size_t i = 0; i < 4; ++i)
                b.U32(i < s.masks.size() ? s.masks[i] : 0);
            while (b.Size() < s.headerBytes)
                b.U8(0);
        }
    }
    // With the 40-byte header the masks follow it as separate words, and only as many as the spec
    // gives.
    if (s.headerBytes == 40)
        for (uint32_t mask : s.masks)
            b.U32(mask);
    for (uint32_t color : s.palette) {
        // Palette colours are stored blue, green, red; the fourth byte is absent after a 12-byte
        // header.
        b.U8(color).U8(color >> 8).U8(color >> 16);
        if (s.headerBytes != 12)
            b.U8(0);
    }
    if (!s.rle.empty())
        return b.Append(s.rle).Get();
    for (const auto& row : s.rows) {
        b.Append(row);
        // Padding depends on the row's own length, because what precedes the rows need not be a
        // multiple of 4. A 9-byte row gets 3 zeros.
        for (size_t n = row.size(); n % 4; ++n)
            b.U8(0);
    }
    return b.Get();
}

std::vector<uint8_t> BuildBmp(const DibSpec& spec) {
    std::vector<uint8_t> dib = BuildDib(spec);
    size_t entry = spec.headerBytes == 12 ? 3 : 4;
    size_t masks = spec.headerBytes == 40 ? 4 * spec.masks.size() : 0;
    // Mirrors the order in BuildDib: a 40-byte header with three masks and no palette puts the
    // pixels at 14 + 40 + 12 = 66.
    uint32_t pixelOffset = uint32_t(14 + spec.headerBytes + masks + entry * spec.palette.size());
    Bytes b;
    b.U8('B').U8('M').U32(uint32_t(14 + dib.size())).U32(0).U32(pixelOffset).Append(dib);
    return b.Get();
}

std::vector<uint8_t> BuildIco(const std::vector<IconImage>& images) {
    Bytes b;
    b.U16(0).U16(1).U16(uint32_t(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per directory entry, so with two
    // images the first lies at 38.
    size_t offset = 6 + 16 * images.size();
    for (const IconImage& image : images) {
        b.U8(uint32_t(image.directoryWidth) & 0xFF).U8(uint32_t(image.directoryHeight) & 0xFF);
        b.U8(0).U8(0).U16(1).U16(uint32_t(image.directoryBitCount));
        b.U32(uint32_t(image.data.size())).U32(uint32_t(offset));
        offset += image.data.size();
    }
    for (const IconImage& image : images)
        b.Append(image.data);
    return b.Get();
}

WmfWriter::WmfWriter(int left, int top, int right, int bottom, int unitsPerInch, int objects)
    : m_objects(objects) {
    m_placeable.U32(0x9AC6CDD7).U16(0).I16(left).I16(top).I16(right).I16(bottom);
    m_placeable.U16(uint32_t(unitsPerInch)).U32(0).U16(0);
}

WmfWriter& WmfWriter::Record(uint16_t function, std::initializer_list<int> params) {
    Bytes raw;
    for (int p : params)
        raw.I16(p);
    return Record(function, raw.Get());
}

WmfWriter& WmfWriter::Record(uint16_t function, const std::vector<uint8_t>& rawParams) {
    // Sizes count 16-bit words, 3 of them for the size and function fields. An odd byte count
    // rounds up: 5 bytes give 3 + 3 = 6 words, matching the padding below.
    size_t words = 3 + (rawParams.size() + 1) / 2;
    m_records.U32(uint32_t(words)).U16(function).Append(rawParams).PadTo(2);
    if (words > m_maxRecordWords)
        m_maxRecordWords = words;
    return *this;
}

std::vector<uint8_t> WmfWriter::Finish(bool withEndRecord) {
    Bytes records = m_records;
    if (withEndRecord)
        records.U32(3).U16(0);
    Bytes b = m_placeable;
    // The 9 is the length of this header in words, added to the records' length. The end record
    // needs no update of the maximum, which starts at its 3 words.
    b.U16(1).U16(9).U16(0x0300).U32(uint32_t(9 + records.Size() / 2)).U16(uint32_t(m_objects));
    b.U32(uint32_t(m_maxRecordWords)).U16(0).Append(records.Get());
    return b.Get();
}

EmfWriter::EmfWriter(int frameRight, int frameBottom, int handles)
    : m_frameRight(frameRight), m_frameBottom(frameBottom), m_handles(handles) {}

EmfWriter& EmfWriter::Record(uint32_t type, std::initializer_list<int64_t> words) {
    Bytes body;
    for (int64_t w : words)
        body.I32(w);
    return Record(type, body.Get());
}

EmfWriter& EmfWriter::Record(uint32_t type, const std::vector<uint8_t>& rawBody) {
    Bytes body;
    body.Append(rawBody).PadTo(4);
    // The size is in bytes and includes the 8 of type and size: a 5-byte body is padded to 8 and
    // gives 16.
    m_records.U32(type).U32(uint32_t(8 + body.Size())).Append(body.Get());
    ++m_count;
    return *this;
}

std::vector<uint8_t> EmfWriter::Finish(bool withEndRecord) {
    Bytes records = m_records;
    uint32_t count = m_count;
    if (withEndRecord) {
        records.U32(14).U32(20).U32(0).U32(16).U32(20);
        // The count already starts at 1 for the header record; the end record is added only to the
        // local copy.
        ++count;
    }
    // 96 pixels per inch: 3840 pixels over 1016 mm.
    int devicePixels = 3840, deviceMm = 1016;
    // The frame is in 0.01 mm, 2540 to the inch, so 2540 becomes 96 pixels and 1000 becomes 37,
    // rounded towards zero. The 64-bit product cannot overflow for an int frame.
    int right = int(int64_t(m_frameRight) * 96 / 2540),
        bottom = int(int64_t(m_frameBottom) * 96 / 2540);
    Bytes b;
    b.U32(1).U32(108).I32(0).I32(0).I32(right).I32(bottom);
    b.I32(0).I32(0).I32(m_frameRight).I32(m_frameBottom);
    b.U32(0x464D4520).U32(0x10000).U32(uint32_t(108 + records.Size())).U32(count);
    b.U16(uint32_t(m_handles)).U16(0).U32(0).U32(0).U32(0);
    b.I32(devicePixels).I32(devicePixels).I32(deviceMm).I32(deviceMm);
    b.U32(0).U32(0).U32(0).I32(deviceMm * 1000).I32(deviceMm * 1000);
    b.Append(records.Get());
    return b.Get();
}

} // namespace qw::test
