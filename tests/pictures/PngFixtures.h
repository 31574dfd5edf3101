// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writes small PNG files in memory with libpng, for tests that need exact pixel input.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qw::test {

struct PngSpec {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    bool interlaced = false;
    int filters = 0;                   // png_set_filter's choice of row filters; 0: libpng's own
    std::vector<uint8_t> samples;      // packed rows as the PNG stores them
    std::vector<uint8_t> paletteRgb;   // PLTE entries, 3 bytes each
    std::vector<uint8_t> transparency; // tRNS: palette alphas or one 16-bit key per channel
};

inline PngSpec MakePngSpec(int width, int height, int bitDepth, int colorType,
                           std::vector<uint8_t> samples, std::vector<uint8_t> paletteRgb = {},
                           std::vector<uint8_t> transparency = {}) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitDepth = bitDepth;
    spec.colorType = colorType;
    spec.samples = std::move(samples);
    spec.paletteRgb = std::move(paletteRgb);
    spec.transparency = std::move(transparency);
    return spec;
}

std::vector<uint8_t> EncodePng(const PngSpec& spec);

// Overwrites a big-endian word of `bytes` bytes inside the IHDR chunk (0: width, 4: height,
// 8: bit depth) and mends its CRC, so that only the header's meaning is wrong.
std::vector<uint8_t> WithIhdrWord(std::vector<uint8_t> png, size_t offsetInData, uint32_t value,
                                  int bytes = 4);

} // namespace qw::test
