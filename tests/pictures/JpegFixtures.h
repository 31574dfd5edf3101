// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writes small JPEG files in memory with libjpeg, for tests that need exact input.
#include <cstdint>
#include <vector>

namespace qw::test {

enum class JpegKind { Rgb, Grey, Cmyk, CmykAdobeInverted };

struct JpegSpec {
    int width = 8;
    int height = 8;
    JpegKind kind = JpegKind::Rgb;
    bool progressive = false;
    std::vector<uint8_t> samples; // interleaved: 3 (RGB), 1 (grey) or 4 (C,M,Y,K) per pixel
};

// CmykAdobeInverted stores 255 - each given ink value and writes the Adobe marker, as
// Adobe's programs do; Cmyk stores the values as given without the marker.
std::vector<uint8_t> EncodeJpeg(const JpegSpec& spec);

} // namespace qw::test
