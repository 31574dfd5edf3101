// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A PNG's image data inflated in one go with libdeflate and its rows unfiltered here, for
// images stored as 8-bit RGB or RGBA rows. zlib's inflate, which libpng reads through, copies
// long repeats a byte at a time, and that copy is most of the decode of a page of text on black:
// the INFO page inflates about ten times faster in one go.
//
// Only plainly sound data takes this way: every IDAT chunk with its right CRC, one zlib stream
// that gives exactly the image's rows and ends with the last IDAT chunk, and only the five row
// filters. For anything else Read gives up before a row is handed out, and the caller decodes
// the file with libpng, which then reports any fault with its own message.
#include "system/FreshMemory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace qw {

class PngWholeImage {
public:
    // Image data (rows with their filter bytes) inflated whole up to this size; larger images
    // are decoded row by row, so that a tall page never needs all its rows at once.
    static constexpr size_t kMaxInflatedBytes = size_t(32) << 20;

    // Gives up to `count` bytes of the file to `out`, fewer only at its end or on a read error;
    // `out` may be null when `count` is 0 (an empty chunk).
    using ReadFn = std::function<size_t(uint8_t* out, size_t count)>;

    // Reads the image data that begins just after `idatHeader`, the 8-byte header (length and
    // name) of the first IDAT chunk, which libpng has read; `read` gives the bytes after it.
    // Rows are `rowBytes` long without their filter byte, `pixelBytes` (3 or 4) a pixel.
    // Nothing: this image is not for this way (the bytes read are gone; read again from the
    // start).
    static std::optional<PngWholeImage> Read(std::span<const uint8_t, 8> idatHeader,
                                             const ReadFn& read, size_t rowBytes, uint32_t height,
                                             size_t pixelBytes);

    // Row y unfiltered, rowBytes long, with one more byte readable after it. Rows are asked for
    // in order, from 0 on: each is unfiltered against the one before.
    const uint8_t* Row(uint32_t y);
    // Row y as Row gave it before.
    const uint8_t* Unfiltered(uint32_t y) const {
        return m_rows.data() + size_t(y) * (m_rowBytes + 1) + 1;
    }

    // Row y's filter, 0 to 4. A row filtered with 0 (none) or 1 (sub) needs no row above it.
    uint8_t Filter(uint32_t y) const { return m_rows[size_t(y) * (m_rowBytes + 1)]; }
    // Row y unfiltered into `out` (rowBytes long) against `prior`, row y - 1 unfiltered (read
    // only where y's filter needs it). The image itself is left as it is, so that several
    // threads may each unfilter rows of their own, in any order.
    void UnfilterInto(uint32_t y, const uint8_t* prior, uint8_t* out) const;

    using Bytes = std::vector<uint8_t, FreshAllocator<uint8_t>>;

private:
    PngWholeImage(Bytes rows, size_t rowBytes, size_t pixelBytes);

    Bytes m_rows; // each row's filter byte and its bytes, then one spare byte
    size_t m_rowBytes;
    size_t m_pixelBytes;
    std::unique_ptr<uint8_t[]> m_zeroRow; // the row above the first
};

} // namespace qw
