// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG decoding from untrusted bytes: a whole raster within the limits, or qw::Exception; and
// held in parts, the same pixels where the parts lie and the same failures.
#include "PictureFuzz.h"
#include "pictures/JpegDecoder.h"

#include <optional>

namespace {

std::vector<qw::Rect> TwoCorners(int w, int h) {
    return {qw::Rect::FromSize(0, 0, w / 2, h / 2),
            qw::Rect::FromSize(w / 2, h / 2, w - w / 2, h - h / 2)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > qw::fuzz::kMaxPictureInput)
        return 0;
    const std::span<const uint8_t> bytes(data, size);
    std::optional<qw::Raster> whole;
    try {
        whole = qw::DecodeJpeg(bytes);
        qw::fuzz::CheckRaster(*whole);
    } catch (const qw::Exception&) {
    }
    try {
        const qw::PartialRaster held = qw::DecodeJpegParts(bytes, TwoCorners);
        if (!whole || held.width != whole->width || held.height != whole->height)
            __builtin_trap();
        for (const qw::RasterPart& part : held.parts)
            for (int y = 0; y < part.raster.height; ++y)
                for (int x = 0; x < part.raster.width; ++x)
                    if (part.raster.At(x, y) != whole->At(part.x + x, part.y + y))
                        __builtin_trap();
    } catch (const qw::Exception&) {
        if (whole)
            __builtin_trap();
    }
    return 0;
}
