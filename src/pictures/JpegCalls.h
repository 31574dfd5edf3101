// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The functions of libjpeg-turbo, which decodes JPEG pictures: the library is opened
// at the first call (system/LazyLibrary.h).
#include "system/LazyLibrary.h"

#include <cstdio>
#include <jpeglib.h>

#define QW_JPEG_FUNCTIONS(X)                                                                       \
    X(jpeg_CreateDecompress)                                                                       \
    X(jpeg_destroy_decompress)                                                                     \
    X(jpeg_finish_decompress)                                                                      \
    X(jpeg_mem_src)                                                                                \
    X(jpeg_read_header)                                                                            \
    X(jpeg_read_scanlines)                                                                         \
    X(jpeg_start_decompress)                                                                       \
    X(jpeg_std_error)

namespace qw {

struct JpegCalls {
    QW_JPEG_FUNCTIONS(QW_LAZY_FIELD)
};

// The table, filled at the first call. Throws qw::Exception when the library cannot be opened.
const JpegCalls& Jpeg();

} // namespace qw
