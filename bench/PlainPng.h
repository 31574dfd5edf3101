// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The reference the picture benchmarks compare against: a minimal libpng read of the rows as
// stored, into one buffer for the whole image, or (rowsOnly) each into the same row buffer,
// which leaves only the decoding itself. Returns the bytes held.
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

namespace qw::bench {

inline size_t PlainPng(const std::string& path, bool rowsOnly = false) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    std::vector<uint8_t> pixels(rowBytes * (rowsOnly ? 1 : height));
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, pixels.data() + (rowsOnly ? 0 : rowBytes * y), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return pixels.size();
}

} // namespace qw::bench
