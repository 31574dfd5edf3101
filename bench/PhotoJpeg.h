// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A photo-like picture written as a JPEG with libjpeg-turbo: smooth gradients with fine noise,
// so the file is of typical size (a few megabytes at 4000x3000); `tint` shifts the red ramp
// so pictures of one series differ.
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <random>
#include <string>
#include <vector>

namespace qw::bench {

inline void WritePhotoJpeg(const std::string& path, int width, int height, uint32_t seed,
                           int tint = 0) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::mt19937 random(seed);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int noise = int(random() % 16);
            row[size_t(3 * x)] = uint8_t((x * 255 / width + noise + tint * 40) & 0xFF);
            row[size_t(3 * x + 1)] = uint8_t((y * 255 / height + noise) & 0xFF);
            row[size_t(3 * x + 2)] = uint8_t(((x + y) / 16 % 256 + noise) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

} // namespace qw::bench
