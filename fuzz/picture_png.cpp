// SPDX-License-Identifier: GPL-2.0-or-later
// PNG decoding from untrusted bytes, both ways a PNG is held: a whole flat raster within the
// limits, or qw::Exception; and the same bytes as a page of coded rows, which must read back
// pixel for pixel as the flat raster. The two ways differ only in their size limits, so where
// neither is too large, both decode or both fail.
#include "PictureFuzz.h"
#include "pictures/PngDecoder.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > qw::fuzz::kMaxPictureInput)
        return 0;
    const std::span<const uint8_t> bytes(data, size);
    std::optional<qw::Raster> flat;
    bool flatTooLarge = false;
    try {
        flat = qw::DecodePng(bytes);
        qw::fuzz::CheckRaster(*flat);
    } catch (const qw::PictureTooLarge&) {
        flatTooLarge = true;
    } catch (const qw::Exception&) {
    }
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
