// SPDX-License-Identifier: GPL-2.0-or-later
#include "PngFixtures.h"

#include <png.h>
#include <stdexcept>

namespace qw::test {
namespace {

// Builds PNG files in memory through libpng and patches their headers afterwards. EncodePng hands
// libpng a vector as its output, and Append adds each block libpng writes to it. WithIhdrWord
// edits a finished file and uses Crc32 to keep the header chunk's checksum valid.
void Append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist: given a null flush function, libpng would install its stdio one, which takes the
// output pointer for a FILE.
void Flush(png_structp) {}

uint32_t Crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when that bit is set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

std::vector<uint8_t> EncodePng(const PngSpec& spec) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("EncodePng failed");
    }
    png_set_write_fn(png, &out, Append, Flush);
    if (spec.filters)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth,
                 spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < spec.paletteRgb.size(); i += 3)
        palette.push_back({spec.paletteRgb[i], spec.paletteRgb[i + 1], spec.paletteRgb[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 key{};
    if (!spec.transparency.empty()) {
        // A palette's tRNS is a list of alphas and may be shorter than the palette; other types
        // take one key colour.
        if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()),
                         nullptr);
        } else {
            auto word = [&](size_t i) {
                return png_uint_16(spec.transparency[2 * i] << 8 | spec.transparency[2 * i + 1]);
            };
            key.gray = word(0);
            // Six bytes hold three big-endian words, an RGB key; with fewer, only the grey key is
            // set.
            if (spec.transparency.size() >= 6) {
                key.red = word(0);
                key.green = word(1);
                key.blue = word(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    // Rows are packed, so three 4-bit pixels take 2 bytes; samples must hold height times this
    // many.
    size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.samples.data() + size_t(y) * rowBytes));
    // Makes all the Adam7 passes itself, so rows are in plain order even when interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WithIhdrWord(std::vector<uint8_t> png, size_t offsetInData, uint32_t value,
                                  int bytes) {
    for (int i = 0; i < bytes; ++i)
        png[16 + offsetInData + size_t(i)] = uint8_t(value >> (8 * (bytes - 1 - i)));
    // The CRC covers the type and 13 data bytes, 17 from byte 12, and is stored right after them
    // at 29.
    uint32_t crc = Crc32(&png[12], 17);
    for (int i = 0; i < 4; ++i)
        png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

} // namespace qw::test
