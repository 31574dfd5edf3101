// SPDX-License-Identifier: GPL-2.0-or-later
// A PNG's image data from untrusted bytes, framed in chunks with the right CRCs so that the
// search reaches the deflate stream itself: inflated whole with libdeflate and row by row
// through libpng, it gives the same pixels or the same failure, but for streams using the
// codes the deflate format leaves unused, which libdeflate reads and zlib refuses.
// Input: width - 1, height - 1, then flags (bit 0: RGBA rather than RGB; bits 1 to 3: how the
// data is split into IDAT chunks), then the zlib stream.
#include "PictureFuzz.h"
#include "pictures/PngDecoder.h"

#include <libdeflate.h>
#include <optional>
#include <string>
#include <vector>

namespace {

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const uint8_t* data, size_t size) {
    PutWord(png, uint32_t(size));
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + size);
    PutWord(png, libdeflate_crc32(0, png.data() + typeAt, 4 + size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > qw::fuzz::kMaxPictureInput)
        return 0;
    const uint32_t width = data[0] + 1u, height = data[1] + 1u;
    const bool rgba = data[2] & 1;
    static constexpr size_t kSplits[8] = {0, 1, 2, 3, 5, 16, 100, 4096};
    const size_t split = kSplits[(data[2] >> 1) & 7];
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutWord(ihdr, width);
    PutWord(ihdr, height);
    ihdr.insert(ihdr.end(), {8, uint8_t(rgba ? 6 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", ihdr.data(), ihdr.size());
    const uint8_t* stream = data + 3;
    const size_t streamSize = size - 3;
    const size_t step = split ? split : std::max<size_t>(streamSize, 1);
    for (size_t at = 0; at < streamSize; at += step)
        PutChunk(png, "IDAT", stream + at, std::min(step, streamSize - at));
    PutChunk(png, "IEND", nullptr, 0);

    std::optional<qw::Raster> whole, rows;
    std::string wholeFailure, rowsFailure;
    try {
        whole = qw::DecodePng(png);
        qw::fuzz::CheckRaster(*whole);
    } catch (const qw::Exception& e) {
        wholeFailure = e.what();
    }
    try {
        rows = qw::DecodePng(png, qw::PngInflate::RowByRow);
    } catch (const qw::Exception& e) {
        rowsFailure = e.what();
    }
    if (rows) {
        if (!whole || whole->pixels != rows->pixels)
            __builtin_trap(); // libpng reads it, the whole image data differs
    } else if (whole ? !qw::fuzz::RefusedForUnusedCodes(rowsFailure)
                     : wholeFailure != rowsFailure) {
        __builtin_trap();
    }
    return 0;
}
