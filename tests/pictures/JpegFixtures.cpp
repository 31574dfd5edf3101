// SPDX-License-Identifier: GPL-2.0-or-later
#include "JpegFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

namespace qw::test {

// Feeds the samples of a spec row by row through libjpeg's compressor into a memory buffer and
// returns the finished file as a vector; spec.samples must hold width x height x components
// values.
std::vector<uint8_t> EncodeJpeg(const JpegSpec& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(spec.width);
    info.image_height = JDIMENSION(spec.height);
    bool cmyk = spec.kind == JpegKind::Cmyk || spec.kind == JpegKind::CmykAdobeInverted;
    info.input_components = cmyk ? 4 : spec.kind == JpegKind::Grey ? 1 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : spec.kind == JpegKind::Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // jpeg_set_defaults switches the Adobe marker on for CMYK, so this choice has to come after it
    // or the plain kind would carry the marker too.
    if (cmyk)
        info.write_Adobe_marker = spec.kind == JpegKind::CmykAdobeInverted;
    if (spec.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    size_t rowBytes = size_t(spec.width) * size_t(info.input_components);
    std::vector<uint8_t> row(rowBytes);
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < rowBytes; ++i) {
            // For the inverted kind an ink of 128 is stored as 127, and 0 as 255.
            uint8_t v = spec.samples[info.next_scanline * rowBytes + i];
            row[i] = spec.kind == JpegKind::CmykAdobeInverted ? uint8_t(255 - v) : v;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only once jpeg_finish_compress has run. The memory is the caller's
    // to free, so it is copied first.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace qw::test
