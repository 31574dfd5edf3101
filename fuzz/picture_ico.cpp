// SPDX-License-Identifier: GPL-2.0-or-later
// Icon decoding from untrusted bytes: a whole raster within the limits, or qw::Exception.
#include "PictureFuzz.h"
#include "pictures/IcoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qw::fuzz::DecodeOrFail(data, size, qw::DecodeIco);
}
