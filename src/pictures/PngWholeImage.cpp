// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/PngWholeImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>

namespace qw {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The predictor written without branches: which of the three wins follows the data, so the
// branches of its usual form are mispredicted about half the time.
int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int ab = pb < pa ? b : a; // a wins ties with b
    return pc < std::min(pa, pb) ? c : ab;
}

// Undoes one row's filter in place; `prior` is the row above, already unfiltered. The filter
// is 0 to 4 (checked before) and `n` a whole number of pixels.
template <size_t Bpp>
void Unfilter(uint8_t filter, uint8_t* __restrict row, const uint8_t* __restrict prior, size_t n) {
    switch (filter) {
    case 1: // Sub
        for (size_t i = Bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - Bpp]);
        break;
    case 2: { // Up, sixteen bytes at a time
        using Bytes16 = uint8_t __attribute__((vector_size(16)));
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            Bytes16 r, p;
            std::memcpy(&r, row + i, 16);
            std::memcpy(&p, prior + i, 16);
            r += p;
            std::memcpy(row + i, &r, 16);
        }
        for (; i < n; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        break;
    }
    case 3: // Average
        for (size_t i = 0; i < Bpp; ++i)
            row[i] = uint8_t(row[i] + (prior[i] >> 1));
        for (size_t i = Bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
        break;
    case 4: // Paeth
        for (size_t i = 0; i < Bpp; ++i)
            row[i] = uint8_t(row[i] + prior[i]);
        for (size_t i = Bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + Paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
        break;
    default: // None
        break;
    }
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

} // namespace

std::optional<PngWholeImage> PngWholeImage::Read(std::span<const uint8_t, 8> idatHeader,
                                                 const ReadFn& read, size_t rowBytes,
                                                 uint32_t height, size_t pixelBytes) {
    if ((pixelBytes != 3 && pixelBytes != 4) || rowBytes == 0 || rowBytes % pixelBytes != 0 ||
        height == 0)
        return std::nullopt;
    const uint64_t stride = uint64_t(rowBytes) + 1;
    const uint64_t total = stride * height;
    if (total > kMaxInflatedBytes)
        return std::nullopt;
    // The most a whole stream of that much data takes, stored uncompressed; libpng's own limit
    // on an IDAT chunk is never below it, so no chunk taken here is one libpng refuses.
    const uint64_t maxCompressed = total + 6 + 5 * (total / 65535 + 1);

    // The consecutive IDAT chunks from the first on, each with its CRC checked.
    Bytes compressed;
    uint8_t header[8];
    std::memcpy(header, idatHeader.data(), sizeof header);
    while (std::memcmp(header + 4, "IDAT", 4) == 0) {
        const uint32_t length = BigEndian32(header);
        if (length > 0x7FFFFFFFu || compressed.size() + length > maxCompressed)
            return std::nullopt;
        const size_t at = compressed.size();
        if (at + length > compressed.capacity())
            compressed.reserve(std::max<size_t>(at + length, 2 * compressed.capacity()));
        compressed.resize(at + length);
        uint8_t crc[4];
        if (read(compressed.data() + at, length) != length || read(crc, 4) != 4)
            return std::nullopt;
        // libdeflate takes a null buffer (an empty chunk's) as a request for the initial CRC.
        uint32_t sum = libdeflate_crc32(0, header + 4, 4);
        if (length > 0)
            sum = libdeflate_crc32(sum, compressed.data() + at, length);
        if (sum != BigEndian32(crc))
            return std::nullopt;
        // The end of the file, or of a chunk header, ends the image data as well as another
        // chunk does: libpng reads no further once the stream is complete.
        if (read(header, sizeof header) != sizeof header)
            break;
    }

    // zlib, which libpng uses, keeps only the window the stream's header declares, so a
    // declared window smaller than the image may refuse data that libdeflate would take.
    if (compressed.size() < 2 || (compressed[0] & 0x0F) != 8)
        return std::nullopt;
    const unsigned windowBits = (compressed[0] >> 4) + 8u;
    if (windowBits > 15 || (windowBits < 15 && total > (uint64_t(1) << windowBits)))
        return std::nullopt;

    Bytes rows(size_t(total) + 1);
    Decompressor decompressor;
    if (!decompressor.d)
        return std::nullopt;
    size_t in = 0, out = 0;
    if (libdeflate_zlib_decompress_ex(decompressor.d, compressed.data(), compressed.size(),
                                      rows.data(), size_t(total), &in,
                                      &out) != LIBDEFLATE_SUCCESS ||
        in != compressed.size() || out != total)
        return std::nullopt;
    for (uint64_t at = 0; at < total; at += stride)
        if (rows[at] > 4)
            return std::nullopt;
    rows[size_t(total)] = 0;
    return PngWholeImage(std::move(rows), rowBytes, pixelBytes);
}

PngWholeImage::PngWholeImage(Bytes rows, size_t rowBytes, size_t pixelBytes)
    : m_rows(std::move(rows)), m_rowBytes(rowBytes), m_pixelBytes(pixelBytes),
      m_zeroRow(new uint8_t[rowBytes]()) {}

const uint8_t* PngWholeImage::Row(uint32_t y) {
    uint8_t* filter = m_rows.data() + size_t(y) * (m_rowBytes + 1);
    uint8_t* row = filter + 1;
    const uint8_t* prior = y == 0 ? m_zeroRow.get() : row - (m_rowBytes + 1);
    if (m_pixelBytes == 3)
        Unfilter<3>(*filter, row, prior, m_rowBytes);
    else
        Unfilter<4>(*filter, row, prior, m_rowBytes);
    return row;
}

void PngWholeImage::UnfilterInto(uint32_t y, const uint8_t* prior, uint8_t* out) const {
    const uint8_t* filter = m_rows.data() + size_t(y) * (m_rowBytes + 1);
    std::memcpy(out, filter + 1, m_rowBytes);
    if (y == 0)
        prior = m_zeroRow.get();
    if (m_pixelBytes == 3)
        Unfilter<3>(*filter, out, prior, m_rowBytes);
    else
        Unfilter<4>(*filter, out, prior, m_rowBytes);
}

} // namespace qw
