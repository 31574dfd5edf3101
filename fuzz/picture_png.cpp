// SPDX-License-Identifier: GPL-2.0-or-later
// PNG decoding from untrusted bytes, both ways a PNG is held: a whole flat raster within the
// limits, or qw::Exception; and the same bytes as a page of coded rows, which must read back
// pixel for pixel as the flat raster. The two ways differ only in their size limits, so where
// neither is too large, both decode or both fail. The image data inflated whole and row by row
// gives the same pixels or the same failure, but for streams using the codes the deflate format
// leaves unused, which libdeflate reads and zlib refuses.
#include "PictureFuzz.h"
#include "pictures/PngDecoder.h"

#include <optional>
#include <string>

namespace {

void CheckInflatedAlike(std::span<const uint8_t> bytes, const std::optional<qw::Raster>& whole,
                        const std::string& wholeFailure) {
    std::optional<qw::Raster> rows;
    std::string rowsFailure;
    try {
        rows = qw::DecodePng(bytes, qw::PngInflate::RowByRow);
    } catch (const qw::Exception& e) {
        rowsFailure = e.what();
    }
    if (rows) {
        if (!whole || whole->width != rows->width || whole->height != rows->height ||
            whole->pixels != rows->pixels)
            __builtin_trap(); // libpng reads it, the whole image data differs
    } else if (whole ? !qw::fuzz::RefusedForUnusedCodes(rowsFailure)
                     : wholeFailure != rowsFailure) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > qw::fuzz::kMaxPictureInput)
        return 0;
    const std::span<const uint8_t> bytes(data, size);
    std::optional<qw::Raster> flat;
    std::string flatFailure;
    bool flatTooLarge = false;
    try {
        flat = qw::DecodePng(bytes);
        qw::fuzz::CheckRaster(*flat);
    } catch (const qw::PictureTooLarge& e) {
        flatTooLarge = true;
        flatFailure = e.what();
    } catch (const qw::Exception& e) {
        flatFailure = e.what();
    }
    CheckInflatedAlike(bytes, flat, flatFailure);
    if (qw::fuzz::DeclaredPngPixels(data, size) > qw::fuzz::kMaxPagePixels)
        return 0;
    try {
        const qw::CodedRaster page = qw::DecodePngPage(bytes);
        if (!flat && !flatTooLarge)
            __builtin_trap(); // decoded as a page, refused as a picture for another reason
        qw::fuzz::CheckPage(page, flat ? &*flat : nullptr);
    } catch (const qw::PictureTooLarge&) {
    } catch (const qw::Exception&) {
        if (flat)
            __builtin_trap(); // decoded as a picture, refused as a page
    }
    return 0;
}
